// Row heights of the comment lists: the community feed's 50 posts with 20
// emoticon comments each (every height query lays out every comment text),
// and the off-screen heights of 200 share comment rows with text, photos and
// answered comments, as the share detail asks them on every reload.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchHome.h"
#include "Comments/ShareDonationCommentTableViewCell.h"
#include "Comments/SharingCommunityViewController.h"
#include "Shell/UserModel.h"

namespace {

// Both benchmarks call this first. The static behind it makes the folder and sets the app's home
// on the first call only, so they share one home.
kv::bench::BenchHome& home() { return kv::bench::home("comments"); }

std::vector<std::shared_ptr<kv::SharingCommunityModel>> feed() {
    std::vector<std::shared_ptr<kv::SharingCommunityModel>> posts;
    for (int p = 0; p < 50; ++p) {
        auto post = std::make_shared<kv::SharingCommunityModel>();
        post->userInfos.push_back(kv::Value::dictionary({{"userid", "1"}, {"usr_img", ""}}));
        // The second emoticon code runs from [face110] to [face129], so the 20 texts of a post all
        // differ, while every post carries the same 20. One pass over the feed covers 50 * 20 =
        // 1,000 comments.
        for (int c = 0; c < 20; ++c)
            post->postComments.push_back(kv::Value::dictionary(
                {{"content", "好东西[face101]，谢谢分享[face1" + std::to_string(10 + c % 20) + "]还在吗？周末可以来拿"},
                 {"true_name", "阿梅"}}));
        posts.push_back(post);
    }
    return posts;
}

void BM_FeedRowHeights(benchmark::State& state) {
    home();
    const auto posts = feed();
    for (auto _ : state) {
        double total = 0;
        for (const auto& post : posts) total += kv::SharingCommunityViewController::rowHeight(*post);
        benchmark::DoNotOptimize(total);
    }
    // Counts rows, not passes: 50 for each iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(posts.size()));
}
BENCHMARK(BM_FeedRowHeights)->Unit(benchmark::kMillisecond);

// Sizes are handed over as text. Both sizes used below have the same shape: 1088 / 800 and 544 /
// 400 are each 1.36.
std::shared_ptr<kv::SizeImageModel> photo(const std::string& w, const std::string& h) {
    auto p = std::make_shared<kv::SizeImageModel>();
    p->isFromNet = true;
    p->imageUrl = "http://127.0.0.1:9/p/w_a.jpg";
    p->imageWidth = w;
    p->imageHeight = h;
    return p;
}

// The remainders of i mix the kinds of row in a fixed pattern: 100 rows get the large photo, 40
// the small one, and 20 of these get both, which leaves 80 without a photo. Row 30 has two photos
// and an answered comment; row 1 has text alone.
std::vector<std::shared_ptr<kv::CompleteCommentModel>> commentRows() {
    std::vector<std::shared_ptr<kv::CompleteCommentModel>> rows;
    for (int i = 0; i < 200; ++i) {
        auto comment = std::make_shared<kv::CommentModel>();
        comment->userID = std::to_string(10000 + i % 7);
        comment->true_name = "阿梅";
        comment->user_content = "请问自行车还在吗？[face101] 周末可以来拿，第" + std::to_string(i) + "条";
        comment->commentType = i % 3 == 0 ? "REPLY" : "NORMAL";
        if (i % 2 == 0) comment->imgInfo.push_back(photo("1088", "800"));
        if (i % 5 == 0) comment->imgInfo.push_back(photo("544", "400"));
        auto row = std::make_shared<kv::CompleteCommentModel>();
        row->userCommentModel = comment;
        // Must stay the same test as the one that picks "REPLY" above, so that a reply row always
        // has the comment it answers.
        if (i % 3 == 0) {
            auto answered = std::make_shared<kv::CommentModel>();
            answered->true_name = "小林";
            answered->user_content = "还在的[face103]";
            row->replyCommentModel = answered;
        }
        rows.push_back(row);
    }
    return rows;
}

void BM_ShareCommentHeights(benchmark::State& state) {
    home();
    // The comments' authors run from 10000 to 10006, so this user wrote every seventh row,
    // beginning with row 1.
    kv::UserModel::sharedUser()->setUserId(std::string("10001"));
    const auto rows = commentRows();
    // One cell, never put in a table, measures all the rows in turn.
    kv::ShareDonationCommentTableViewCell cell;
    for (auto _ : state) {
        double total = 0;
        for (std::size_t i = 0; i < rows.size(); ++i) total += cell.cellHeightForModel(rows[i], {0, static_cast<long>(i)});
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(rows.size()));
}
BENCHMARK(BM_ShareCommentHeights)->Unit(benchmark::kMillisecond);

}  // namespace
