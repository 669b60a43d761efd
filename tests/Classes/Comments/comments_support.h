// The comment screens in tests: a shown window with a navigation controller,
// a finger, a folder of pictures for the picker, counters of the input
// notifications, and screenshots into the test output.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "../../support/FingerTyping.h"
#include "../../support/TestEnvironment.h"
#include "Comments/QSMessageInputView.h"
#include "Foundation/PullingDelegate.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "ui/Button.h"
#include "ui/Driver.h"
#include "ui/GrowingTextView.h"
#include "ui/Image.h"
#include "ui/ImagePicker.h"
#include "ui/ListDriving.h"
#include "ui/NavigationController.h"
#include "ui/TableView.h"
#include "ui/TextDriving.h"
#include "ui/Window.h"

namespace kv::comments_test {

// A finger puts the comment bar's field in focus (unless it has the keyboard),
// replaces what it holds with `text` on the keyboard and taps the bar's send
// button.
inline void typeInBarAndSend(Driver& driver, QSMessageInputView& bar, const std::string& text) {
    if (!bar.textView->internalTextView()->isFirstResponder()) {
        const auto tapped = driver.tap(*bar.textView->internalTextView());
        ASSERT_TRUE(tapped.ok()) << tapped.error().localizedDescription;
    }
    ASSERT_TRUE(bar.textView->internalTextView()->isFirstResponder()) << "the field has the keyboard";
    ASSERT_TRUE(driving::clearText().ok());
    ASSERT_TRUE(test::writeOnKeys(driver, text));
    const auto sent = driver.tap(*bar.sendButton);
    ASSERT_TRUE(sent.ok()) << sent.error().localizedDescription;
}

class ScreenFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        RunLoop::main().useManualClock();
        window = std::make_shared<Window>();
        home = std::make_shared<ViewController>();
        navigation = NavigationController::initWithRootViewController(home);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        driver = std::make_unique<Driver>(window);
        driver->settle();
    }
    void TearDown() override {
        observers.removeAll();
        driver.reset();
        if (window) window->setRootViewController(nullptr);
        window.reset();
    }

    void push(const std::shared_ptr<ViewController>& screen) {
        ASSERT_TRUE(navigation->pushViewController(screen, false));
        driver->settle();
    }
    // Counts every post of these names from now on.
    void count(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            if (posts.count(name)) continue;
            posts[name] = 0;
            observers.observe(name, [this, key = std::string(name)](const Notification&) { ++posts[key]; });
        }
    }
    void preparePhotos() {
        const std::string folder = test::testHome() + "/photos";
        std::filesystem::create_directories(folder);
        for (const auto& [name, size] : {std::pair{"a.png", Size{1600, 1000}}, std::pair{"b.png", Size{120, 80}}}) {
            auto png = Image::withColor(Color::rgb(200, 60, 40), size)->pngData();
            ASSERT_TRUE(png);
            std::ofstream(folder + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
        ImagePickerController::setPhotoFolder(folder);
    }
    // Lets background work (a photo being stored) hand its result back.
    template <class Done>
    bool waitFor(Done done) {
        return driver->waitUntil(done);
    }
    // Drags the list up with a finger until it rests at its end (also after
    // late answers grew it); then answers how far the last row's bottom runs
    // below the top of `bar`, or below the list's own bottom while the bar is
    // hidden (none or less: the whole row is in reach). A pull past the end
    // asks for a page and holds the list up by the footer's height until the
    // answer comes in real time, so each drag waits for that load to end:
    // only the list at rest says where its last row stays.
    double lastRowBelowBar(TableView& table, const View& bar) {
        auto pageLoading = [&] {
            for (const auto& sub : table.subviews())
                if (auto pulling = std::dynamic_pointer_cast<PullingView>(sub);
                    pulling && pulling->state() == PullingStateLoading)
                    return true;
            return false;
        };
        Point offset{-1, -1};
        Size content;
        for (int i = 0; i < 30 && (table.contentOffset() != offset || table.contentSize() != content); ++i) {
            offset = table.contentOffset();
            content = table.contentSize();
            dragScrollView(table, {0, -500}, {0, 0});
            settleScrolling(table);
            EXPECT_TRUE(driver->waitUntil([&] { return !pageLoading(); })) << "the page asked by the pull never ended";
            driver->settle();
        }
        const long section = table.numberOfSections() - 1;
        const long row = table.numberOfRows(section) - 1;
        const Rect last = table.convertRectTo(table.rectForRow(IndexPath::forRow(row, section)), nullptr);
        const double edge = bar.isHidden() ? table.convertRectTo(table.bounds(), nullptr).maxY()
                                           : bar.convertRectTo(bar.bounds(), nullptr).minY();
        return last.maxY() - edge;
    }
    void screenshot(const std::string& name) {
        std::filesystem::create_directories(test::outputDirectory() + "/comments");
        ASSERT_TRUE(driver->screenshot(test::outputDirectory() + "/comments/" + name + ".png").ok());
    }

    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> home;
    std::shared_ptr<NavigationController> navigation;
    std::unique_ptr<Driver> driver;
    ObserverSet observers;
    std::map<std::string, int> posts;
};

}  // namespace kv::comments_test
