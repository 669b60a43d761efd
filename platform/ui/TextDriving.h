// Typing for the headless driver: what a person does on the keyboard that is
// up. Every call types into the keyboard's current input (the first
// responder's text field or text view) and fails with an error when no
// keyboard is up, since a person could not type then either.
//
// Also the texts the driver reads from text inputs, the markup and emoji
// labels, badges and web pages' titles (registered with the Driver when the first such view is made).
#pragma once

#include <string_view>

#include "foundation/Error.h"

namespace kv {
class Driver;
class View;
}  // namespace kv

namespace kv::driving {

// Taps the input through the driver (real hit-testing), then types the text.
Status typeInto(Driver& driver, const View& input, std::string_view text);

// Types whole characters one by one, as key taps (an emoji is one tap).
// "\n" inside the text is a press of the return key.
Status typeText(std::string_view text);
// Types through an input method: each character of `keys` (the pinyin
// letters) extends the marked text, then `committed` (the chosen characters)
// replaces the whole composition in one commit.
Status typeComposed(std::string_view keys, std::string_view committed);
// Starts a composition and leaves it open (the candidate bar still showing).
Status typeMarked(std::string_view keys);
Status pressReturn();
Status pressBackspace(int times = 1);
// Selects everything and deletes it, one edit.
Status clearText();

// Registers the text readers of text fields (text, else placeholder), text
// views, markup labels (plain text), emoji labels, badges and web views (the
// page's title) with the Driver; the views call it when made, so it runs once.
void registerTextReaders();

}  // namespace kv::driving
