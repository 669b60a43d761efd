#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>

#include "Foundation/ShareDatabaseManager.h"
#include "db_support.h"
#include "foundation/FileManager.h"
#include "foundation/Format.h"
#include "foundation/Paths.h"

namespace {

using kv::ShareDatabaseManager;
using kv::Value;

// Forks a writer that reports each row id it has written on the pipe it is
// given (and never returns), kills it once `reports` ids arrived, and answers
// the last id it reported (-1 for none) and whether the kill ended it.
struct KillOutcome {
    int last = -1;
    bool killed = false;
};

KillOutcome writeAndKillAfter(int reports, const std::function<void(int reportFd)>& writer) {
    KillOutcome outcome;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return outcome;
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        writer(pipeFds[1]);
        _exit(0);
    }
    close(pipeFds[1]);
    if (child < 0) {
        close(pipeFds[0]);
        return outcome;
    }
    int received = 0;
    bool killed = false;
    while (true) {
        pollfd fd{pipeFds[0], POLLIN, 0};
        if (poll(&fd, 1, 20'000) <= 0) break;  // never hang the suite
        std::int32_t index;
        if (read(pipeFds[0], &index, sizeof index) != sizeof index) break;  // the child is gone, its reports read
        outcome.last = index;
        if (++received == reports && !killed) {
            kill(child, SIGKILL);
            killed = true;
        }
    }
    if (!killed) kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    return outcome;
}

// A child process writes numbered rows and reports each one it was told was
// written; the test kills it at an arbitrary point of its loop.
class InterruptedWriteTest : public ::testing::Test {
  protected:
    static constexpr int kAcknowledgedBeforeKill = 300;
    static constexpr int kMaxRows = 100'000;  // bounds the child should the kill never come

    // Runs the writer and kills it; answers the highest row it reported, or -1.
    int writeAndKill() {
        const KillOutcome outcome = writeAndKillAfter(kAcknowledgedBeforeKill, [](int reportFd) {
            // The parent opened no connection yet: this process opens its own.
            auto db = ShareDatabaseManager::sharedDBManager();
            const std::string content(2048, 'm');
            for (std::int32_t i = 0; i < kMaxRows; ++i) {
                Value row =
                    Value::dictionary({{"kvteamId", i}, {"messageContent", content}, {"isSendSucceed", 1}});
                if (!db->insert("KvTeamPush", row)) _exit(2);
                if (write(reportFd, &i, sizeof i) != sizeof i) _exit(3);
            }
        });
        killed_ = outcome.killed;
        return outcome.last;
    }

    void expectIntactWithRowsUpTo(ShareDatabaseManager& db, int last) {
        auto check = db.executeQuerySQLString("pragma integrity_check");
        ASSERT_EQ(check.size(), 1u);
        EXPECT_EQ(check[0]["integrity_check"], Value("ok"));
        EXPECT_GE(db.getRecordCount("KvTeamPush"), last + 1);
        EXPECT_EQ(db.getRecordCount("KvTeamPush", kv::format("where cast(kvteamId as integer) <= %d", last)),
                  last + 1);
    }

    bool killed_ = false;
};

TEST_F(InterruptedWriteTest, AKilledWriterLeavesAnIntactFileWithEveryReportedRow) {
    auto db = ShareDatabaseManager::sharedDBManager();
    int last = writeAndKill();
    ASSERT_TRUE(killed_);
    ASSERT_GE(last, kAcknowledgedBeforeKill - 1);
    expectIntactWithRowsUpTo(*db, last);

    // The next version's renewal reads the log the killed writer left.
    kv::test::installNewVersion();
    kv::test::launch(db);
    expectIntactWithRowsUpTo(*db, last);
}

// Shares with photos written one after another, the writer killed at a random
// moment, a hundred times over the same files: each share's photo file and
// its rows go in small transactions of their own, and the share is reported
// once all of them are written.
class RepeatedKillTest : public ::testing::Test {
  protected:
    static constexpr int kKills = 100;
    static constexpr int kSharesPerRound = 1000;  // ids of a round: round * kSharesPerRound + i
    static constexpr int kPhotosPerShare = 2;

    static std::string photoPath(int id, int k) {
        return kv::AppHome::documents() + kv::format("/ItemImages/%d_%d.jpg", id, k);
    }
    // A photo's bytes: its own id and index all through, so a torn file shows.
    static kv::Bytes photo(int id, int k) {
        return kv::Bytes(4096 + 64 * k, static_cast<std::uint8_t>((id * 7 + k) & 0xFF));
    }

    // The writer: shares of the round until killed; each one reported on the pipe.
    [[noreturn]] static void writeShares(int round, int reportFd) {
        auto db = ShareDatabaseManager::sharedDBManager();
        for (int i = 0; i < kSharesPerRound; ++i) {
            const std::int32_t id = round * kSharesPerRound + i;
            for (int k = 0; k < kPhotosPerShare; ++k) {
                if (!kv::FileManager::writeAtomically(photoPath(id, k), photo(id, k))) _exit(2);
                if (!db->insert("ItemImages", Value::dictionary({{"item_id", Value(std::to_string(id))},
                                                                  {"image_url", Value(photoPath(id, k))},
                                                                  {"is_net_source", 0}}))) {
                    _exit(2);
                }
            }
            if (!db->insert("Item", Value::dictionary({{"local_id", id},
                                                       {"title", Value("共享物品" + std::to_string(id))},
                                                       {"share_story", Value(std::string(512, 's'))},
                                                       {"is_draft_item", 1},
                                                       {"is_donation_item", 1}}))) {
                _exit(2);
            }
            if (write(reportFd, &id, sizeof id) != sizeof id) _exit(3);
        }
        _exit(0);
    }

    // Kills the writer of the round after `reports` shares were reported (its
    // next write is then under way); answers the last id it reported, or -1.
    static int killAfter(int round, int reports) {
        const KillOutcome outcome =
            writeAndKillAfter(reports, [round](int reportFd) { writeShares(round, reportFd); });
        return outcome.killed ? outcome.last : -1;
    }
};

TEST_F(RepeatedKillTest, AHundredKillsLoseNoReportedShareAndLeaveAnIntactFile) {
    std::random_device device;
    const unsigned seed = device();
    SCOPED_TRACE(kv::format("seed %u", seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> reportsBeforeKill(1, 5);

    // The first launch of this version makes the file, so no writer renews it.
    auto db = ShareDatabaseManager::sharedDBManager();
    ASSERT_EQ(db->getRecordCount("Item"), 0);
    kv::UserDefaults::standard()->synchronize();
    ASSERT_TRUE(kv::FileManager::createDirectory(kv::AppHome::documents() + "/ItemImages", true));
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE(kv::format("kill %d", round + 1));
        // No connection crosses the fork: the writer opens its own, as a new process does.
        db.reset();
        kv::SharedInstance<ShareDatabaseManager>::reset();
        const int reports = reportsBeforeKill(random);
        const int last = killAfter(round, reports);
        ASSERT_GE(last, round * kSharesPerRound + reports - 1) << "the writer died before its kill";

        kv::test::launch(db);
        auto check = db->executeQuerySQLString("pragma integrity_check");
        ASSERT_EQ(check.size(), 1u);
        ASSERT_EQ(check[0]["integrity_check"], Value("ok"));
        const int first = round * kSharesPerRound;
        const long reported = last - first + 1;
        ASSERT_EQ(db->getRecordCount("Item", kv::format("where local_id between %d and %d", first, last)),
                  reported);
        ASSERT_EQ(db->getRecordCount("ItemImages", kv::format("where cast(item_id as integer) between %d and %d",
                                                              first, last)),
                  reported * kPhotosPerShare);
        for (int id = first; id <= last; ++id) {
            for (int k = 0; k < kPhotosPerShare; ++k) {
                ASSERT_EQ(kv::FileManager::readBytes(photoPath(id, k)).valueOr(kv::Bytes()), photo(id, k))
                    << "share " << id << " photo " << k;
            }
        }
    }
}

}  // namespace
