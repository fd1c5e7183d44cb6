#include "GuiValueTypes_p.h"

namespace settingsctl {

// Built without Qt GUI: a file holding values of its types is refused for writing (exit 1).
void loadGuiValueTypes() {}

}  // namespace settingsctl
