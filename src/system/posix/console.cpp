#include "system/console.h"

namespace calm {

void use_parent_console() {}

} // namespace calm
