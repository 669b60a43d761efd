// The in-memory state that screens hand to each other during one run: chosen
// city and channel, a few mode texts, the item being shared out, which social
// apps were found, and two small caches of share details and first comment
// pages (at most 6 entries each, emptied when the app goes to the background).
// CFactoryClass is the holder, made once at launch, that creates it.
#pragma once

#include <memory>
#include <vector>

#include "foundation/NotificationCenter.h"
#include "foundation/Value.h"

namespace kv {

class CUserInfoDTO {
  public:
    // Makes and registers the one session cache; nullptr when one exists
    // already (the registered one is left as it is).
    static std::shared_ptr<CUserInfoDTO> init();
    // The registered session cache; nullptr before the holder made it.
    static std::shared_ptr<CUserInfoDTO> instance();

    // Setters ignore nil and otherwise keep their own copy. Text getters answer
    // the empty text until set, except getLoadviewType and getInviteCode,
    // which answer nil.
    void setCityName(const Value& value);
    Value getCityName() const { return cityName_; }
    void setBtnPushStats(const Value& value);
    Value getBtnStats() const { return btnStats_; }
    void setCacheType(const Value& value);
    Value getCacheType() const { return cacheType_; }
    void setLoadviewType(const Value& value);
    Value getLoadviewType() const { return loadView_; }
    void setInviteCode(const Value& value);
    Value getInviteCode() const { return inviteCode_; }
    void setSevicePhoneNum(const Value& value);
    Value getSevicePhoneNum() const { return sevicePhoneNum_; }
    void setShareSing(const Value& value);
    Value getShareSign() const { return shareSign_; }
    void setChooseName(const Value& value);
    Value getChooseName() const { return chooseName_; }
    void setBeanNum(const Value& value);
    Value getBeanNum() const { return beanNum_; }
    void setSearchId(const Value& value);
    Value getSearchId() const { return searchId_; }
    // The item being shared out ("id", "type").
    void setShareDic(const Value& value);
    Value getShareDic() const { return shareDic_; }
    // Forgets the item being shared out (the field becomes nil).
    void clearShareDic() { shareDic_ = Value(); }

    void setChannelState(bool state) { channelState_ = state; }
    bool getChannelState() const { return channelState_; }

    // Probes the WeChat, QQ and Weibo kits, sets the three flags and returns
    // the share targets found, in this order: "weixin", "pengyouquang",
    // "qqpenguin", "qzone", "weibo"; nil when no app is installed.
    Value isInstallShareAPP();
    // The titles of the share targets the last probe found, in the probe's
    // order: "微信好友", "朋友圈", "QQ好友", "QQ空间", "微博".
    Array installShareAppTitleArr() const;
    bool haveQQAPP() const { return haveQQAPP_; }
    void setHaveQQAPP(bool have) { haveQQAPP_ = have; }
    bool haveWXAPP() const { return haveWXAPP_; }
    void setHaveWXAPP(bool have) { haveWXAPP_ = have; }
    bool haveWBAPP() const { return haveWBAPP_; }
    void setHaveWBAPP(bool have) { haveWBAPP_ = have; }

    // Share-detail cache. Entries are {"shareId": id, "cacheDic": answer};
    // the first entry's "shareId" of the list is its key. An id already
    // cached is not added again while the cache holds 1 to 5 entries; a full
    // cache drops its oldest entry first.
    void setCacheArray(const Value& entries);
    // The oldest entry whose "shareId" equals the id as text; nil when none.
    Value getCacheArray(const Value& shareId) const;
    void deleteCacheArray(const Value& shareId);
    void deleteAllArray() { cacheArray_.clear(); }
    std::size_t cacheCount() const { return cacheArray_.size(); }

    // First-comment-page cache, with the same rules.
    void setCommentCacheArray(const Value& entries);
    Value getCommentCacheArray(const Value& shareId) const;
    void deleteCommentCacheArray(const Value& shareId);
    void deleteAllCommArray() { commentArray_.clear(); }
    std::size_t commentCacheCount() const { return commentArray_.size(); }

  private:
    CUserInfoDTO();

    Value cityName_ = "";
    Value btnStats_ = "";
    Value cacheType_ = "";
    Value loadView_;
    Value inviteCode_;
    Value shareSign_ = "";
    Value shareDic_ = Value::dictionary();
    Value chooseName_ = "";
    Value beanNum_ = "";
    Array cacheArray_;
    Array commentArray_;
    Value searchId_ = "";
    Value sevicePhoneNum_ = "";
    bool channelState_ = false;
    bool haveQQAPP_ = false;
    bool haveWXAPP_ = false;
    bool haveWBAPP_ = false;
    ObserverSet observers_{this};
};

// Made once at launch by the application delegate; owns the session cache.
class CFactoryClass {
  public:
    static std::shared_ptr<CFactoryClass> init();
    const std::shared_ptr<CUserInfoDTO>& userInfoDTO() const { return userInfoDTO_; }

  private:
    std::shared_ptr<CUserInfoDTO> userInfoDTO_;
};

}  // namespace kv
