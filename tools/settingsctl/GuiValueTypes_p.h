#pragma once

namespace settingsctl {

/// Makes sure that the values of Qt GUI's types (QColor, QFont, QKeySequence, …) that a file
/// holds as `@Variant(…)` load and save again unchanged, where the tool is built with Qt GUI:
/// a write then keeps them, where it would otherwise be refused. Without Qt GUI it does nothing.
void loadGuiValueTypes();

}  // namespace settingsctl
