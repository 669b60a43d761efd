/*
 * Walks the whole view tree around a host, gathers the other tips that read the newcomer's words,
 * and only then makes them give way.
 */
#include "ui/Tip.h"

#include <memory>
#include <vector>

#include "ui/View.h"

namespace kv::tips {

namespace {

void collect(View& view, const Tip& newcomer, const std::string& words, std::vector<std::shared_ptr<View>>& out) {
    for (const auto& sub : view.subviews()) {
        const auto* tip = dynamic_cast<const Tip*>(sub.get());
        if (tip && tip != &newcomer && tip->tipWords() == words) out.push_back(sub);
        collect(*sub, newcomer, words, out);
    }
}

}  // namespace

bool takePlaceOfSameWords(View& host, const Tip& newcomer) {
    const std::string words = newcomer.tipWords();
    if (words.empty()) return false;
    View* root = host.window();
    if (!root) {
        root = &host;
        while (root->superview()) root = root->superview();
    }
    // Gathered first: giving way changes the tree being walked.
    std::vector<std::shared_ptr<View>> same;
    collect(*root, newcomer, words, same);
    bool inSight = false;
    // giveWay() stands left of the ||, so an inSight that is already true cannot short-circuit it
    // and leave a later tip standing.
    for (const auto& view : same)
        if (auto* tip = dynamic_cast<Tip*>(view.get())) inSight = tip->giveWay() || inSight;
    return inSight;
}

}  // namespace kv::tips
