#include "Commands_p.h"

#include <iostream>

namespace settingsctl {

void runCommand(const Invocation& invocation, const Output& out)
{
    switch (invocation.command) {
    case Command::Get:
        runGet(invocation, out);
        return;
    case Command::Set:
        runSet(invocation, std::cerr);
        return;
    case Command::Unset:
        runUnset(invocation);
        return;
    case Command::Keys:
        runKeys(invocation, out);
        return;
    case Command::Dump:
        runDump(invocation, out.stream);
        return;
    case Command::Declared:
        runDeclared(invocation, out);
        return;
    case Command::Encode:
        runEncode(invocation, out.stream);
        return;
    case Command::Decode:
        runDecode(invocation, out.stream);
        return;
    }
}

}  // namespace settingsctl
