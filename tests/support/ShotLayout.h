// Every screenshot a test takes is checked as the tours' shots are: what the
// drawn-layout check finds on it (ui/DrawnLayout.h) fails the test, unless the
// test says why that text is right as drawn there. A word the test gives and
// no finding of its shots needs fails the test too, so none outlives its cause.
#pragma once

#include <string>

namespace kv::test {

// The running test's word that the findings of `text` on the shot `shot`
// (its file name without ".png") are right as drawn, and why.
void layoutNote(std::string shot, std::string text, std::string reason);

// Reasons that hold on many screens, in the tours' words.
inline constexpr char kBarOverRowsWhileTyping[] =
    "the comment bar rises with the keyboard over the list while typing; the rows come back when typing ends";
inline constexpr char kTipOverPage[] =
    "the tip stands on its own dark ground over the page for its moment, then goes";
inline constexpr char kDottedRule[] = "a dotted rule drawn in dots, ended where the row ends";

// Set up by the test main: checks each shot, and at each test's end the words given.
void installShotLayoutCheck();
void endShotLayoutCheck();

}  // namespace kv::test
