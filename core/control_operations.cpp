#include "core/control_operations.h"

namespace velmora {

void replace_items(ControlOperations& controls, const std::vector<Text>& items) {
    controls.freeze_list(true);
    controls.clear_items();
    for (const Text& item : items) controls.append_item(item);
    controls.freeze_list(false);
}

}  // namespace velmora
