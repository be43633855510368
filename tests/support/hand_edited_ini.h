#pragma once

#include <string_view>

namespace quorv {

// A settings file as a user leaves it after editing it by hand, with CR LF line ends: a comment,
// the section and a key in other letter case, blanks around '=', a quoted value, an empty line,
// a second "env" section, and phrases with blanks, '=', ';', '#', a bracket and bytes of two
// encodings. The phrase section comes last, so that more phrases may follow at the end.
inline constexpr std::string_view KHandEditedIni =
    "; Quorvwatch\r\n"
    "[Env]\r\n"
    "top = 5\r\n"
    "Left=\"688\"\r\n"
    "\r\n"
    "[env]\r\n"
    "Height=1\r\n"
    "[watching words]\r\n"
    "ERROR\r\n"
    "  warn\r\n"
    "a = b\r\n"
    "\r\n"
    "; not watched\r\n"
    "# watched\r\n"
    "\x82\xa0\x83\x65\x83X\x83g\xe3\x81\x82\r\n"
    "\t[tab]\r\n";

}  // namespace quorv
