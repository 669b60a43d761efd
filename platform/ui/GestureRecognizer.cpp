#include "ui/GestureRecognizer.h"

namespace kv {

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::didChangeView(View*) {}

}  // namespace kv
