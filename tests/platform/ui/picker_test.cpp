// The photo picker: sources and their availability, picking from the folder a
// test names (with and without editing), the camera and the status bar, and
// cancelling, each answered exactly once.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../support/TestEnvironment.h"
#include "TextTestSupport.h"
#include "ui/Application.h"
#include "ui/Driver.h"
#include "ui/ImagePicker.h"
#include "ui/Renderer.h"

namespace kv {
namespace {

// Runs the photo picker inside a test window and records what it answers. The fixture fills a
// folder with three pictures and one text file, names that folder as the picker's source, and
// presents pickers from a plain root screen. The recorder stores each pick or counts each cancel,
// then dismisses the picker without animation, so right after a tap a test can check both the
// answer and the closed picker.
class Answers : public ImagePickerControllerDelegate {
  public:
    void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker,
                                                    const PickedMedia& media) override {
        picked.push_back(media);
        picker.dismissViewControllerAnimated(false);
    }
    void imagePickerControllerDidCancel(ImagePickerController& picker) override {
        ++cancels;
        picker.dismissViewControllerAnimated(false);
    }
    std::vector<PickedMedia> picked;
    int cancels = 0;
};

class PickerTest : public testing::WindowTest {
  protected:
    // The base class goes first because the window it provides is needed at the end. The folder
    // has to exist before any file is written, since an output stream does not create directories.
    void SetUp() override {
        WindowTest::SetUp();
        folder = test::testHome() + "/photos";
        std::filesystem::create_directories(folder);
        write("a.png", Color::rgb(200, 60, 40), {120, 80});
        write("b.png", Color::rgb(40, 160, 60), {60, 90});
        write("camera.png", Color::rgb(30, 30, 200), {100, 100});
        std::ofstream(folder + "/notes.txt") << "not a picture";
        ImagePickerController::setPhotoFolder(folder);
        screen = std::make_shared<ViewController>();
        window->setRootViewController(screen);
    }
    void write(const std::string& name, Color color, Size size) {
        auto png = Image::withColor(color, size)->pngData();
        ASSERT_TRUE(png);
        // Binary mode keeps the PNG bytes from newline translation. The stream is a temporary, so
        // the file is flushed and closed by the end of the statement, before a picker can read the
        // folder.
        std::ofstream(folder + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    }
    // Uses EXPECT rather than ASSERT because ASSERT macros return without a value and do not
    // compile in a function that returns one.
    std::shared_ptr<ImagePickerController> present(ImagePickerSourceType source, bool editing) {
        auto picker = std::make_shared<ImagePickerController>();
        EXPECT_TRUE(picker->setSourceType(source));
        picker->setAllowsEditing(editing);
        picker->setDelegate(&answers);
        EXPECT_TRUE(screen->presentViewController(picker, false));
        return picker;
    }

    std::string folder;
    Answers answers;
    std::shared_ptr<ViewController> screen;
};

TEST_F(PickerTest, SourcesAreAvailableUnlessSaidOtherwise) {
    for (auto s : {ImagePickerSourceType::PhotoLibrary, ImagePickerSourceType::Camera,
                   ImagePickerSourceType::SavedPhotosAlbum}) {
        EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(s));
        EXPECT_EQ(ImagePickerController::availableMediaTypesForSourceType(s),
                  std::vector<std::string>{kMediaTypeImage});
    }
    ImagePickerController::setSourceTypeAvailable(ImagePickerSourceType::Camera, false);
    EXPECT_TRUE(
        ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType::Camera).empty());
    ImagePickerController picker;
    // A refused source changes nothing: the picker stays on the photo library it started with.
    EXPECT_FALSE(picker.setSourceType(ImagePickerSourceType::Camera));
    EXPECT_EQ(picker.sourceType(), ImagePickerSourceType::PhotoLibrary);
}

TEST_F(PickerTest, ATappedPictureIsPickedWithItsEditedSquareWhenEditingIsAllowed) {
    struct Case {
        bool editing;
    };
    for (Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(c.editing ? "editing" : "no editing");
        // Both rounds share one recorder, so the first round's pick must go or the count of 1
        // below would fail in the second.
        answers.picked.clear();
        auto picker = present(ImagePickerSourceType::PhotoLibrary, c.editing);
        EXPECT_EQ(picker->offeredFiles().size(), 3u);  // the text file is not offered
        Driver driver(window);
        auto thumb = driver.findByAccessibilityLabel("a.png");
        ASSERT_TRUE(thumb);
        if (!c.editing) {
            EXPECT_TRUE(renderToPNG(*window, testing::outputPath("picker_library.png")));
        }
        ASSERT_TRUE(driver.tap(*thumb));
        ASSERT_EQ(answers.picked.size(), 1u);
        const PickedMedia& m = answers.picked[0];
        EXPECT_EQ(m.mediaType, kMediaTypeImage);
        EXPECT_EQ(m.fileName, "a.png");
        ASSERT_TRUE(m.originalImage);
        EXPECT_EQ(m.originalImage->size(), (Size{120, 80}));
        if (c.editing) {
            ASSERT_TRUE(m.editedImage);
            EXPECT_EQ(m.editedImage->size(), (Size{80, 80}));
            // The default crop is the largest centred square: 120 x 80 gives a side of 80, x =
            // (120 - 80) / 2 = 20 and y = 0.
            EXPECT_EQ(m.cropRect, Rect(20, 0, 80, 80));
        } else {
            EXPECT_FALSE(m.editedImage);
        }
        // The local pointer keeps the dismissed picker alive, so a late second pick can be tried
        // and must be refused.
        EXPECT_FALSE(picker->pickImageAtIndex(1));  // it has answered
        EXPECT_EQ(screen->presentedViewController(), nullptr);
    }
}

TEST_F(PickerTest, TheCameraHidesTheStatusBarUntilThePickerGoes) {
    std::shared_ptr<Application> app = Application::shared();
    // The bar must be visible beforehand, or finding it hidden below would prove nothing about the
    // camera.
    ASSERT_FALSE(app->isStatusBarHidden());
    auto picker = present(ImagePickerSourceType::Camera, false);
    EXPECT_TRUE(app->isStatusBarHidden());
    Driver driver(window);
    auto shutter = driver.findByAccessibilityLabel("拍照");
    ASSERT_TRUE(shutter);
    ASSERT_TRUE(driver.tap(*shutter));
    ASSERT_EQ(answers.picked.size(), 1u);
    // With the camera as source, the shutter delivers the folder's camera.png.
    EXPECT_EQ(answers.picked[0].fileName, "camera.png");
    EXPECT_FALSE(app->isStatusBarHidden());
}

TEST_F(PickerTest, CancelIsAnsweredOnceAndAPickerWithoutDelegateClosesItself) {
    auto picker = present(ImagePickerSourceType::SavedPhotosAlbum, false);
    Driver driver(window);
    ASSERT_TRUE(driver.tap("取消"));
    // The tap has already cancelled; this second call must not reach the delegate, so the count
    // stays at 1.
    picker->cancel();
    EXPECT_EQ(answers.cancels, 1);
    EXPECT_TRUE(answers.picked.empty());

    auto alone = std::make_shared<ImagePickerController>();
    ASSERT_TRUE(screen->presentViewController(alone, false));
    alone->cancel();
    // Nobody is there to dismiss this picker, so it must do so itself; a second on the clock
    // leaves room for a closing animation.
    advance(1);
    EXPECT_EQ(screen->presentedViewController(), nullptr);
}

}  // namespace
}  // namespace kv
