// The screens the app's sources declare, found by reading them: every class
// in Classes/ that derives, directly or through others, from ViewController
// (the platform's controllers, a navigation or table controller, count as
// its kin), by scanning each header's "class Name : bases {" lines. And the
// one list of those the screen registry leaves out, each with its reason, so
// that a screen class nobody registered or named is found.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kv::test {

struct DeclaredClass {
    std::string header;  // relative to the source root
    std::vector<std::string> bases;
};

// Every class or struct declared with bases in the headers under `folders`
// (relative to `root`), by its unqualified name.
inline std::map<std::string, DeclaredClass> declaredClasses(const std::filesystem::path& root,
                                                            const std::vector<std::string>& folders) {
    static const std::regex declaration(R"(\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?:\s*([^{;()]*)\{)");
    static const std::regex base(R"(([\w:]+)(?:<[^>]*>)?\s*(?:,|$))");
    std::map<std::string, DeclaredClass> found;
    for (const std::string& folder : folders) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder)) {
            if (entry.path().extension() != ".h") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            const std::string source = text.str();
            for (std::sregex_iterator it(source.begin(), source.end(), declaration), end; it != end; ++it) {
                DeclaredClass declared{std::filesystem::relative(entry.path(), root).string(), {}};
                const std::string list = (*it)[2];
                for (std::sregex_iterator b(list.begin(), list.end(), base); b != end; ++b) {
                    std::string name = (*b)[1];
                    if (const auto colon = name.rfind("::"); colon != std::string::npos)
                        name = name.substr(colon + 2);
                    if (name != "public" && name != "protected" && name != "private" && name != "virtual")
                        declared.bases.push_back(name);
                }
                found.emplace((*it)[1], std::move(declared));
            }
        }
    }
    return found;
}

// The view controller classes declared in Classes/: the classes whose bases
// lead, through classes declared in Classes/ or platform/ui/, to ViewController.
inline std::map<std::string, DeclaredClass> viewControllerClassesIn(const std::filesystem::path& root) {
    const auto all = declaredClasses(root, {"Classes", "platform/ui"});
    std::set<std::string> controllers{"ViewController"};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [name, declared] : all) {
            if (controllers.count(name)) continue;
            for (const auto& b : declared.bases)
                if (controllers.count(b)) {
                    controllers.insert(name);
                    grew = true;
                    break;
                }
        }
    }
    std::map<std::string, DeclaredClass> found;
    for (const auto& [name, declared] : all)
        if (controllers.count(name) && declared.header.rfind("Classes/", 0) == 0)
            found.emplace(name, declared);
    return found;
}

// The screen classes the registry does not open by name, and why.
inline const std::map<std::string, std::string, std::less<>>& screensNotRegistered() {
    static const std::string base = "a base of other screens, never shown itself";
    static const std::map<std::string, std::string, std::less<>> why = {
        // Bases.
        {"ActivityApplyReasonForm", base},
        {"BaseCommentKeyBoardVC", base},
        {"BaseCommentViewController", base},
        {"CampaignDonationSBaseVC", base},
        {"ChatBaseViewController", base},
        {"CommentBaseVC", base},
        {"CreateItemBaseViewController", base},
        {"DirectionFormViewController", base},
        {"HandOverScreen", base},
        {"HomeFetchedListViewController", base},
        {"ItemDetailViewController", base},
        {"ItemTableViewController", base},
        {"ItemTableViewDonationOrPeople", base},
        {"LeaderBoardScreen", base},
        {"PagedRecordList", base},
        {"PersonalPagedList", base},
        {"RewardAddressForm", base},
        {"RewardRulePage", base},
        {"SendMessageBaseViewController", base},
        {"SharingPostsBaseVC", base},
        {"TitledViewController", base},
        {"UserDIYActivityBaseVC", base},
        {"WebPageLoadingViewController", base},
        {"WishTabsViewController", base},
        {"publishShareModle", base},
        // What every screen stands in.
        {"TavorTabBarController", "the tab bar every walk stands on: the app's root"},
        {"CustomedNavigationBarViewController",
         "the stack a screen comes in, walked with the screen it holds"},
        {"RVSideMenu", "the side menu the app's root stands in; its drawer is LeftSideViewController"},
        // Parts of one screen, walked with it.
        {"ChatUtilityViewController", "the comment bar's panel of tools, part of every comment bar"},
        {"EmotionsViewController", "the comment bar's face panel, part of every comment bar"},
        {"FriendMessageViewController", "a page of MyFriendsViewController"},
        {"UserMessageViewController", "a page of MyFriendsViewController"},
        {"HomeDonadtionsViewController", "a page of HomeViewController"},
        {"HomeChannelViewController", "a bare holder of a channel page, never shown"},
        {"ItemTagSelectViewController", "the tag picker inside the share and request forms"},
        {"MyAuctionTableViewController", "a page of AllMyShareViewController"},
        {"MyShareTableViewController", "a page of AllMyShareViewController"},
        {"SearchHistoryViewController", "a page of SearchViewController"},
        {"SearchPeopleViewController", "a page of SearchViewController and SearchResultViewController"},
        {"SearchResultViewController", "a page of SearchViewController"},
        {"SearchStartViewController", "the search part of SearchDonationAddPeopleVC"},
        {"UIViewShareCategory", "the category sheet inside the channel and stand-alone forms"},
        {"OrderDateViewController", "the pick-up time picker inside the hand-over screens"},
        // Nothing opens them.
        {"AboutScoreViewController", "an empty screen nothing opens"},
        {"AppraiseDetailViewController", "an empty screen nothing opens"},
        {"WaitingCommentViewController", "an empty screen nothing opens"},
        // Shown otherwise than pushed or presented; their folders' tests
        // open them on their road.
        {"LumenImageViewer",
         "laid over the window by a tap on a thumbnail, growing from it: no stack or presenter holds it"},
        {"WelComeViewController", "the guide pages of a first launch"},
        {"SharePlateViewController",
         "the first tab's root; the failure walk reaches it by a pick in its drawer"},
        {"LeftSideViewController",
         "the drawer of the side menu; the failure walk opens it by its button on the channel page"},
    };
    return why;
}

}  // namespace kv::test
