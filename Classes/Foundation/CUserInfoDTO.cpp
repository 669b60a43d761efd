/*
 * Holds session state in one shared object and answers from it. The text setters go through one
 * helper that skips nil, and both entry caches share the same add, find and remove helpers, so a
 * change there affects details and comments alike. init() has to register the object before
 * instance() can return it. The app probe stores three flags, and the title list is built from
 * those flags, so the probe runs first. Going to the background empties both caches but leaves the
 * plain fields as they are.
 */
#include "Foundation/CUserInfoDTO.h"

#include "Foundation/ApplicationNotifications.h"
#include "device/QQKit.h"
#include "device/WeChatKit.h"
#include "device/WeiboKit.h"
#include "foundation/Singleton.h"

namespace kv {
namespace {

constexpr std::size_t kCacheLimit = 6;

std::string shareIdText(const Value& id) {
    return id.description();  // compared "as text", as "%@" prints it
}

// Adds a list of entries keyed by its first entry's "shareId" (see the header).
void addEntries(Array& cache, const Value& entries) {
    // Anything but a list, nil included, leaves the cache untouched, so a full cache loses nothing
    // to an unusable answer.
    if (!entries.isArray()) return;
    // An empty cache matches neither branch and goes straight to the append. With 5 entries and a
    // new id, one entry makes 6; the next single entry finds 6, drops the one at the front and
    // ends at 6 again.
    if (!cache.empty() && cache.size() < kCacheLimit) {
        const std::string id = shareIdText(entries[0]["shareId"]);
        for (const Value& cached : cache) {
            if (shareIdText(cached["shareId"]) == id) return;
        }
    } else if (cache.size() >= kCacheLimit) {
        cache.erase(cache.begin());
    }
    for (const Value& entry : entries.asArray()) cache.push_back(entry);
}

// Scans from the front, where the oldest entries are, and returns the first match.
Value findEntry(const Array& cache, const Value& shareId) {
    const std::string id = shareIdText(shareId);
    for (const Value& cached : cache) {
        if (shareIdText(cached["shareId"]) == id) return cached;
    }
    return Value();
}

// Removes every entry with this id, where findEntry stops at the first one.
void removeEntries(Array& cache, const Value& shareId) {
    const std::string id = shareIdText(shareId);
    std::erase_if(cache, [&](const Value& cached) { return shareIdText(cached["shareId"]) == id; });
}

// Nil never overwrites, so a setter can't be used to clear a field; clearShareDic exists for the
// item being shared.
void keep(Value& field, const Value& value) {
    if (!value.isNil()) field = value;
}

}  // namespace

std::shared_ptr<CUserInfoDTO> CUserInfoDTO::init() {
    bool made = false;
    // The factory runs only when nothing is registered yet, so the flag tells a new object from
    // one that was already there.
    auto cache = SharedInstance<CUserInfoDTO>::get([&made] {
        made = true;
        // The constructor is private, which rules out std::make_shared here.
        return std::shared_ptr<CUserInfoDTO>(new CUserInfoDTO);
    });
    return made ? cache : nullptr;
}

std::shared_ptr<CUserInfoDTO> CUserInfoDTO::instance() {
    // A factory that makes nothing: asking never creates the cache.
    return SharedInstance<CUserInfoDTO>::get([] { return std::shared_ptr<CUserInfoDTO>(); });
}

CUserInfoDTO::CUserInfoDTO() {
    // The caches hold answers of one visit only; leaving the app drops them.
    observers_.observe(kUIApplicationDidEnterBackgroundNotification, [this](const Notification&) {
        deleteAllArray();
        deleteAllCommArray();
    });
}

void CUserInfoDTO::setCityName(const Value& value) {
    keep(cityName_, value);
}
void CUserInfoDTO::setBtnPushStats(const Value& value) {
    keep(btnStats_, value);
}
void CUserInfoDTO::setCacheType(const Value& value) {
    keep(cacheType_, value);
}
void CUserInfoDTO::setLoadviewType(const Value& value) {
    keep(loadView_, value);
}
void CUserInfoDTO::setInviteCode(const Value& value) {
    keep(inviteCode_, value);
}
void CUserInfoDTO::setSevicePhoneNum(const Value& value) {
    keep(sevicePhoneNum_, value);
}
void CUserInfoDTO::setShareSing(const Value& value) {
    keep(shareSign_, value);
}
void CUserInfoDTO::setChooseName(const Value& value) {
    keep(chooseName_, value);
}
void CUserInfoDTO::setBeanNum(const Value& value) {
    keep(beanNum_, value);
}
void CUserInfoDTO::setSearchId(const Value& value) {
    keep(searchId_, value);
}
void CUserInfoDTO::setShareDic(const Value& value) {
    keep(shareDic_, value);
}

// Rewrites the three flags on each call, so a flag set by hand lasts until the next probe. With
// WeChat and Weibo installed it returns "weixin", "pengyouquang", "weibo".
Value CUserInfoDTO::isInstallShareAPP() {
    Array targets;
    haveWXAPP_ = WeChatKit::shared()->isWXAppInstalled();
    if (haveWXAPP_) {
        targets.emplace_back("weixin");
        targets.emplace_back("pengyouquang");
    }
    haveQQAPP_ = QQKit::shared()->isQQInstalled();
    if (haveQQAPP_) {
        targets.emplace_back("qqpenguin");
        targets.emplace_back("qzone");
    }
    haveWBAPP_ = WeiboKit::shared()->isWeiboAppInstalled();
    if (haveWBAPP_) targets.emplace_back("weibo");
    return targets.empty() ? Value() : Value(std::move(targets));
}

// Repeats the probe's order so that a title and a target share an index: WeChat and Weibo give
// three titles, and index 2 is "微博" here and "weibo" there. Before a probe or a flag setter has
// run, the list is empty.
Array CUserInfoDTO::installShareAppTitleArr() const {
    Array titles;
    if (haveWXAPP_) {
        titles.emplace_back("微信好友");
        titles.emplace_back("朋友圈");
    }
    if (haveQQAPP_) {
        titles.emplace_back("QQ好友");
        titles.emplace_back("QQ空间");
    }
    if (haveWBAPP_) titles.emplace_back("微博");
    return titles;
}

void CUserInfoDTO::setCacheArray(const Value& entries) {
    addEntries(cacheArray_, entries);
}
Value CUserInfoDTO::getCacheArray(const Value& shareId) const {
    return findEntry(cacheArray_, shareId);
}
void CUserInfoDTO::deleteCacheArray(const Value& shareId) {
    removeEntries(cacheArray_, shareId);
}

void CUserInfoDTO::setCommentCacheArray(const Value& entries) {
    addEntries(commentArray_, entries);
}
Value CUserInfoDTO::getCommentCacheArray(const Value& shareId) const {
    return findEntry(commentArray_, shareId);
}
void CUserInfoDTO::deleteCommentCacheArray(const Value& shareId) {
    removeEntries(commentArray_, shareId);
}

std::shared_ptr<CFactoryClass> CFactoryClass::init() {
    auto holder = std::make_shared<CFactoryClass>();
    // Null when a session cache was registered earlier; code that needs the cache in that case
    // gets it from CUserInfoDTO::instance().
    holder->userInfoDTO_ = CUserInfoDTO::init();
    return holder;
}

}  // namespace kv
