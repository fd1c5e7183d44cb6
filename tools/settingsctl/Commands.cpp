#include "Commands_p.h"

namespace settingsctl {

void runCommand(const Invocation& invocation, const Output& out)
{
    switch (invocation.command) {
    case Command::Get:
        runGet(invocation, out);
        return;
    case Command::Set:
        runSet(invocation);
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
    case Command::Encode:
        runEncode(invocation, out.stream);
        return;
    case Command::Decode:
        runDecode(invocation, out.stream);
        return;
    }
}

}  // namespace settingsctl
