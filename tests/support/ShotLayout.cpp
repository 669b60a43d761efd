/*
 * Turns drawn-layout findings on screenshots into test failures unless a note covers them. The
 * installed callback looks up each finding among the notes by shot name and text, and marks the
 * match as used. When the test ends, unused notes fail it too, and the list, which is static, is
 * emptied so that nothing carries over to the next test. A note must therefore be given before its
 * screenshot is taken.
 */
#include "ShotLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "ui/DrawnLayout.h"
#include "ui/Driver.h"
#include "ui/Window.h"

namespace kv::test {

namespace {

struct Note {
    std::string shot;
    std::string text;
    bool used = false;
};

std::vector<Note>& notes() {
    static std::vector<Note> list;
    return list;
}

void checkShot(const std::string& path, const std::vector<std::shared_ptr<Window>>& windows) {
    // The folder and the extension go: "out/home.png" is matched as "home".
    const std::string shot = std::filesystem::path(path).stem().string();
    for (const std::shared_ptr<Window>& window : windows) {
        for (const DrawnLayoutFinding& finding : checkDrawnLayout(*window)) {
            auto note = std::find_if(notes().begin(), notes().end(),
                                     [&](const Note& n) { return n.shot == shot && n.text == finding.text; });
            if (note != notes().end()) {
                // The note stays in the list, so it covers further findings of the same text on
                // that shot.
                note->used = true;
                continue;
            }
            ADD_FAILURE() << "layout: " << shot << ".png: " << finding.describe()
                          << " (if it is right, say why: test::layoutNote(\"" << shot << "\", \""
                          << finding.text << "\", ...))";
        }
    }
}

}  // namespace

void layoutNote(std::string shot, std::string text, std::string reason) {
    EXPECT_FALSE(reason.empty()) << "a layout note on " << shot << " says no reason";
    notes().push_back({std::move(shot), std::move(text)});
}

void installShotLayoutCheck() {
    Driver::watchScreenshots(checkShot);
}

void endShotLayoutCheck() {
    for (const Note& note : notes()) {
        if (!note.used)
            ADD_FAILURE() << "layout note on " << note.shot << ".png for \"" << note.text
                          << "\": no shot of this test found that text wanting";
    }
    notes().clear();
}

}  // namespace kv::test
