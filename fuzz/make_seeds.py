#!/usr/bin/env python3
"""Writes the fuzzers' seeds into fuzz/seeds/<fuzzer>/ (run again after editing).

Every fuzzer reads its settings from the last bytes of an input (a decoding
choice, a block size ...) and the text from the rest, so each seed is a text
followed by a few such bytes. The texts cover very long lines, lines without
ends, NUL bytes, invalid UTF-8, and "=" and ".jpg" at every boundary.
"""
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))
UTF8, LATIN1, UTF16 = b"\x00", b"\x01", b"\x02"

seeds = {}


def add(fuzzer, name, data):
    seeds.setdefault(fuzzer, {})[name] = data


# Texts every rule should survive.
hostile = {
    "empty": b"",
    "nul_bytes": b"C:\\a\x00b\\c\x00.htm",
    "invalid_utf8": b"C:\\\xc3\x28\\\xff\xfe\\\xed\xa0\x80.htm",
    "long_line": b"A" * 16000,
    "crlf_only": b"\r\n" * 50,
    "only_equals": b"=" * 300,
    "only_backslashes": b"\\" * 300,
    "dots": b"C:\\..\\..\\.\\..\\x",
}

# Path mapping: drive forms, relative names, separators of both kinds.
for name, text in dict(hostile, **{
    "drive_c": b"C:\\KAVODownloads\\host\\principal.htm",
    "drive_z": b"Z:\\tmp\\x",
    "relative": b"Bdatos.mdb",
    "rooted": b"\\a\\b.htm",
    "drive_relative": b"c:a\\b",
    "slashes": b"C:/a/../b/./c",
    "network": b"\\\\server\\share\\x",
    "refused": b"C:\\a<b>\\c|d?.htm",
}).items():
    add("fuzz_hostpath", name, text + UTF8)
add("fuzz_hostpath", "lone_surrogate_utf16", "C:\\../..".encode("utf-16-le") + b"\x49\xd9" + UTF16)

# Target rules: addresses typed into the URL box and targets typed by hand.
for name, text in dict(hostile, **{
    "address": b"http://host/pics/a.jpg",
    "address_dir": b"http://host/pics/",
    "address_host_only": b"http://host",
    "address_bare": b"http://",
    "address_https": b"https://host/a/b.htm",
    "address_query": b"http://host/page.php?id=3&x=%41",
    "address_port": b"http://host:8080/a.htm",
    "address_dots": b"http://host/a/../../../../etc/passwd",
    "address_backslash": b"http://host\\..\\..\\x",
    "target_root_file": b"C:\\file.htm",
    "target_trailing": b"C:\\a\\b\\",
    "target_no_backslash": b"file.htm",
    "target_deep": b"C:\\" + b"d\\" * 200 + b"f.htm",
}).items():
    add("fuzz_targetpath", name, text + UTF8)
add("fuzz_targetpath", "address_latin1", b"http://h\xf6st/\xe9t\xe9/" + LATIN1)

# Dated names: targets with and without dots, dots in folders. The fuzzer
# reads from the end: day, month, year (two bytes), hour, then a flag for odd
# date texts and the text's decoding: 07/12/2026 at 13, no odd text, UTF-8.
when = UTF8 + b"\x00" + bytes([13, 126, 0, 11, 6])
for name, text in dict(hostile, **{
    "page_htm": b"C:\\pics\\page.htm",
    "no_dot": b"C:\\pics\\page",
    "dot_in_folder": b"C:\\a.b\\x.htm",
    "dot_then_backslash": b"C:\\a.\\b",
    "many_dots": b"C:\\a.b.c\\d.e.f",
    "ends_in_dot": b"C:\\a\\b.",
}).items():
    add("fuzz_datedname", name, text + when)

# Size texts: a "Content-length" header, its decoding, then eight bytes of a byte count.
headers = [b"1500", b" 12ab", b"1e30", b"-5", b"nan", b"inf", b"0x10", b"9223372036854775808",
           b"1.9", b"", b"  42  ", b"\x00", b"1" * 400, b"9223372036854387904"]
for name, value in {
    "zero": 0, "one": 1, "k1536": 1536, "k1000": 1024000, "m3": 3145728, "m1024": 1 << 30,
    "g": 5 * (1 << 40), "max": (1 << 63) - 1, "min": -(1 << 63), "minus_one": -1,
    "k1024": 1 << 20, "edge": (1 << 20) + 1,
}.items():
    raw = (value & ((1 << 64) - 1)).to_bytes(8, "big")  # read from the end, last byte first
    add("fuzz_sizetext", name, headers[len(name) % len(headers)] + UTF8 + raw[::-1])
for i, header in enumerate(headers):
    add("fuzz_sizetext", "header_%d" % i, header + UTF8 + bytes(8))

# Hours values.
all_hours = b"".join(b"%02d" % h for h in range(24))
for name, text in dict(hostile, **{
    "all_hours": all_hours,
    "twice": all_hours * 2,
    "odd_length": b"081",
    "blanks": b" 8 9  10",
    "past_sixty": b"00" * 40 + b"23",
    "not_digits": b"ab:-\t\x00",
}).items():
    add("fuzz_hours", name, text + UTF8)

# Picture scan: pages. The last byte is the block size the page is fed in,
# the one before picks the page address.
link = b'<img src="pics/a.jpg">'
pages = dict(hostile, **{
    "one_link": link + b"\r\n",
    "no_line_end": (link + b" ") * 40,
    "bare_lf": (link + b"\n") * 20,
    "cr_only": (link + b"\r") * 20,
    "absolute": b'<img src="http://other/a.jpg">\r\n<a href=b.jpg>\r\n',
    "unquoted": b"<img src=pics/b.jpg>\r\n",
    "capital_ext": b'<img src="a.JPG">\r\n',
    "capture_across_lines": b'<img src="pi\r\ncs/a.jpg">\r\n',
    "long_link": b'<img src="' + b"x" * 70000 + b'.jpg">\r\n',
    "dots_link": b'<img src="../../../../etc/passwd.jpg">\r\n',
    "scheme_link": b'<img src="file:///etc/x.jpg"><img src="//evil/x.jpg">\r\n',
    "nul_link": b'<img src="a\x00b.jpg">\r\n',
    "invalid_utf8_link": b'<img src="\xc3\x28\xff.jpg">\r\n',
    "many_links": b"".join(b'<img src="p%d.jpg">' % i for i in range(300)) + b"\r\n",
    "short_lines": b"=\r\n=\r\nx\r\n\r\n",
})
for name, page in pages.items():
    for size in (1, 3, 7, 64) if len(page) < 4096 else (64,):
        add("fuzz_picturescan", "%s_block%d" % (name, size), page + b"\x00" + bytes([size]))
# "=" and ".jpg" at every offset from a block boundary.
for offset in range(8):
    page = b"x" * offset + b'=".jpg"=a.jpg=""b.jpg'
    add("fuzz_picturescan", "boundary_%d" % offset, page + b"\x01" + bytes([8]))

for fuzzer, files in seeds.items():
    folder = os.path.join(HERE, "seeds", fuzzer)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
