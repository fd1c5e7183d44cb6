#include "HelpText_p.h"

namespace settingsctl {

namespace {

constexpr std::string_view usage = "Usage: settingsctl [options] COMMAND [KEY] [VALUE...]";

constexpr std::string_view description
    = R"(Reads, writes and inspects the settings in a Qt settings file,
through the typed settings of the SettingsWrapper library.)";

constexpr std::string_view details = R"(
Commands:
  get KEY --type TYPE [--default VALUE]...
                   Print the value stored under KEY, or the default when KEY holds
                   nothing (without --default: 0, false, nothing).
  set KEY --type TYPE VALUE...
                   Store VALUE under KEY and write the file. strings take one
                   argument per item (none for an empty list).
  set KEY --type TYPE --stdin
                   The same with the value read from standard input (see
                   "Standard input" below).
  unset KEY        Remove the value stored under KEY (as in QSettings, with the
                   keys of a group of the same name).
  keys             Print the stored keys, one per line, sorted.
  dump             Print one line per key, sorted: the key, a tab and the stored
                   value as text; byte values as hex: and their hex; values of
                   other kinds (a Qt list such as "a, b") as (neither text nor
                   bytes). Keys and text show escaped (see "Terminals" below).
  declared [--json]
                   Print the settings that the program declared in the file's
                   description (see "Declared settings" below): key, type,
                   default, range, allowed values, description and what is
                   stored now. --json: one JSON object, for programs.
  encode --type TYPE VALUE
                   Print the byte form of VALUE (ByteArrayConverter) in hex.
  decode --type TYPE HEX
                   Print the value whose byte form is HEX; HEX must hold exactly
                   the type's width (any length for bytes).

Types:
  bool             true or false (1 and 0 are accepted too)
  char, schar, uchar, short, ushort, int, uint, long, ulong, longlong, ulonglong
                   decimal numbers within the type's range; the character types
                   are numbers too. long and ulong take the host's range with get
                   and set, and the 4-byte range of their byte form with encode
                   and decode.
  float, double    decimal or scientific numbers, inf, -inf, nan; printed in the
                   shortest form that reads back to the same value (-0 included)
  string           the text, UTF-8
  strings          a list: one argument per item with set and --default; get
                   prints one item per line, or with --json a JSON array (for
                   items holding newlines)
  bytes            hex, two digits per byte
  encode and decode take every type but string and strings.

Declared settings:
  A program that declares its settings (SettingsGroup) may describe them in
  FILE.settings.json beside the settings file. It is the program's advice: it
  is read up to 4 MiB, and when it is not of the form the program writes it is
  ignored with a warning. set then refuses, with status 2, a value that the
  declaration refuses for its key: a --type that does not fit the declared type
  (int: char, schar, short, int, long, longlong; uint: the unsigned types;
  double: float, double; an enumeration: string), a number below the minimum
  or above the maximum, a value that is not allowed, a text that is not one of
  an enumeration's names. Undeclared keys are set as always.

Negative numbers:
  An argument starting with '-' is read as an option. Put negative values after
  "--", which ends the options, or join them to their option with '=':
    settingsctl set --file app.ini volume --type int -- -5
    settingsctl get --file app.ini volume --type int --default=-5

Standard input:
  set --stdin reads all of standard input, so that a secret appears neither in
  the process list nor in the shell's history:
    printf 'S3cr3t\n' | settingsctl set -f app.ini pw --type string --stdin
  Text and numbers: UTF-8 in the same form as the argument, without the one line
  end (\n or \r\n) that ends the input; give one more for a value that ends in
  a line end. bytes: the input byte for byte, not hex, nothing removed. strings:
  one item per line. A prompt is printed on standard error only when standard
  input is a terminal.

Terminals:
  When standard output is a terminal, get and keys show controls escaped; dump
  and error messages always do: backslash as \\, tab, newline, return as \t,
  \n, \r, other C0 controls and DEL as \xHH (ESC as \x1b), C1 controls, line
  and paragraph separators and bidirectional controls as \uHHHH (get --json:
  as JSON escapes). To a pipe or a file get and keys print text as stored.

Errors name the key, the type and the reason, never the value.

A file that does not exist yet holds nothing: get prints the default and set
creates it. Files that QSettings reads with a format error are refused and
left untouched. Values that other programs stored as @Variant(...), such as
colours, fonts or types of their own, are kept byte for byte by set and unset
and never decoded; get of such a key fails.

Exit status:
  0  success
  1  failed operation: a file that cannot be read, written or parsed, a stored
     value that is not of the type asked for, standard input that cannot be
     read, a description that cannot be used (declared)
  2  usage error: unknown command, option or type, a value that does not parse
     or is out of range, bad hex, a key that would not read back (a first group
     named general in any case but General), a value that the settings'
     description refuses; nothing is written
  3  declared: the settings have no description
)";

}  // namespace

std::string_view helpUsage()
{
    return usage;
}

std::string_view helpDescription()
{
    return description;
}

std::string_view helpDetails()
{
    return details;
}

}  // namespace settingsctl
