#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "Foundation/ShareDatabaseManager.h"
#include "db_support.h"
#include "foundation/Format.h"

namespace {

using kv::ShareDatabaseManager;
using kv::Value;

// A child process writes numbered rows and reports each one it was told was
// written; the test kills it at an arbitrary point of its loop.
class InterruptedWriteTest : public ::testing::Test {
  protected:
    static constexpr int kAcknowledgedBeforeKill = 300;
    static constexpr int kMaxRows = 100'000;  // bounds the child should the kill never come

    // Runs the writer and kills it; answers the highest row it reported, or -1.
    int writeAndKill() {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return -1;
        pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            // The parent opened no connection yet: this process opens its own.
            auto db = ShareDatabaseManager::sharedDBManager();
            const std::string content(2048, 'm');
            for (std::int32_t i = 0; i < kMaxRows; ++i) {
                Value row =
                    Value::dictionary({{"kvteamId", i}, {"messageContent", content}, {"isSendSucceed", 1}});
                if (!db->insert("KvTeamPush", row)) _exit(2);
                if (write(pipeFds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
            _exit(0);
        }
        close(pipeFds[1]);
        if (child < 0) {
            close(pipeFds[0]);
            return -1;
        }
        int last = -1;
        int received = 0;
        bool killed = false;
        while (true) {
            pollfd fd{pipeFds[0], POLLIN, 0};
            if (poll(&fd, 1, 20'000) <= 0) break;  // never hang the suite
            std::int32_t index;
            ssize_t n = read(pipeFds[0], &index, sizeof index);
            if (n != sizeof index) break;  // the child is gone and its reports are read
            last = index;
            if (++received == kAcknowledgedBeforeKill && !killed) {
                kill(child, SIGKILL);
                killed = true;
            }
        }
        if (!killed) kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        close(pipeFds[0]);
        killed_ = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        return last;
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

}  // namespace
