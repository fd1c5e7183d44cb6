#include "GuiValueTypes_p.h"

#include <QColor>

namespace settingsctl {

// Qt GUI registers how its types load and save from a function that runs when the library is
// loaded; no QGuiApplication is needed (a QPixmap, which needs one, still cannot be kept). This
// call is what keeps the linker from dropping a library that the tool calls nothing else of.
void loadGuiValueTypes()
{
    const QColor loaded(Qt::black);
    (void)loaded;
}

}  // namespace settingsctl
