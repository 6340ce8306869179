#pragma once

#include <QString>

// Whether an address can be requested at all.
namespace webaddress {

// True for "http://" or "https://" followed by a host, with a well-formed
// port when there is one: "http:///x.htm", "http://a b/x.htm" and
// "http://:80/x.htm" are not. The address is read as tolerantly as the
// transfer reads it, so a blank in the path is no reason to refuse it.
bool isRequestable(const QString& address);

// True when the address holds a control character (a line break, a tab, NUL
// ...) or a Unicode line or paragraph separator: no web address does, and one
// stored with it would break the lines it is written on.
bool hasControlChars(const QString& address);

}  // namespace webaddress
