#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into tests/fuzz/corpus/, and
the dictionaries program.dict and keys.dict beside this script.

The seeds are small hand-made inputs in each target's input format (see
the comment at the top of each *_fuzz.cpp). Run it again after changing
a format: python3 tests/fuzz/make_seeds.py
"""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(bytes(data))


# ---- the settings record (610 bytes, as app/setup_record.h lays it out) ----

def setup_record(**changes):
    f = dict(insert_mode=0, word_wrap=0, right_margin=64, tab_stops=b"", ruler_on=0,
             page_indent=8, sheet_wait=0, body_lines=56, page_preview=0, saved_line=0,
             saved_column=0, spelling_state=0, print_device=b"PRINTER.OUT", menu_delay=0,
             create_backup=0, remember_setup=1, default_extension=b"txt", line_spacing=1,
             header_above=2, header_below=2, footer_above=2, footer_below=2,
             header_text=b"", footer_text=b"", macro_starts=[0] * 20, macro_pool=b"",
             record_size=610, signature=b"QL1.04\0")
    f.update(changes)
    r = bytearray()
    r += f["signature"].ljust(7, b"\0")[:7]
    r += struct.pack("<hhh", f["insert_mode"], f["word_wrap"], f["right_margin"])
    r += f["tab_stops"].ljust(26, b"\0")[:26]
    r += struct.pack("<hhhhhhhh", f["ruler_on"], f["page_indent"], f["sheet_wait"],
                     f["body_lines"], f["page_preview"], f["saved_line"], f["saved_column"],
                     f["spelling_state"])
    r += f["print_device"].ljust(64, b"\0")[:64]
    r += struct.pack("<Hhh", f["menu_delay"], f["create_backup"], f["remember_setup"])
    r += f["default_extension"].ljust(16, b"\0")[:16]
    r += struct.pack("<hhhhh", f["line_spacing"], f["header_above"], f["header_below"],
                     f["footer_above"], f["footer_below"])
    r += f["header_text"].ljust(81, b"\0")[:81]
    r += f["footer_text"].ljust(81, b"\0")[:81]
    r += struct.pack("<20H", *f["macro_starts"])
    r += f["macro_pool"].ljust(255, b"\0")[:255]
    r += struct.pack("<h", f["record_size"])
    assert len(r) == 610
    return bytes(r)


# ---- key scripts: text as typed, <Name> for a key ----

KEYS = {
    "Esc": 0x1B, "Enter": 0x0D, "C-Enter": 0x0A, "Bksp": 0x08, "Tab": 0x09, "BkTab": 0x8F,
    "Del": 0xD3, "Ins": 0xD2, "Up": 0xC8, "Down": 0xD0, "Left": 0xCB, "Right": 0xCD,
    "PgUp": 0xC9, "PgDn": 0xD1, "Home": 0xC7, "End": 0xCF, "C-PgUp": 0x84, "C-PgDn": 0xF6,
    "C-Home": 0xF7, "C-End": 0xF5, "C-Left": 0xF3, "C-Right": 0xF4, "<": ord("<"),
}
for n in range(1, 11):
    KEYS["F%d" % n] = 0xBB + n - 1
    KEYS["S-F%d" % n] = 0xD4 + n - 1


def keys(script):
    out = bytearray()
    for m in re.finditer(r"<([^>]+)>|(.)", script, re.S):
        if m.group(1):
            name = m.group(1)
            if name.startswith("C-") and len(name) == 3:
                out.append(ord(name[2]) - ord("A") + 1)
            else:
                out.append(KEYS[name])
        else:
            out.append(ord(m.group(2)))
    return bytes(out)


# ---- document ----

SAMPLE = (b"\tA \\<sample\\> document\r\n\r\nThe quick brown fox jumps over the lazy dog.\r\n"
          b"Tabs\tinside\tand a backslash \\ here.\r\n")


def document_seeds():
    write("document", "plain", b"\x00" + b"Hello\r\nworld\r\n\x1a")
    write("document", "marks_and_trailer",
          b"\x00" + SAMPLE + b"\x1a" + setup_record(saved_line=3, saved_column=5))
    write("document", "underline_high_bytes_long_line",
          b"\x02" + b"\\{under\\} \xe9t\xe9 \x80\x00rest\n" + b"x" * 300 + b"\n\n\n")
    write("document", "insert_40_columns", b"\x05" + SAMPLE)
    write("document", "small_pool", b"\x18" + b"line\n" * 200)
    write("document", "strange_trailer",
          b"\x00" + b"text\x1a" + setup_record(right_margin=300, tab_stops=b"\x50\x10\xff",
                                                line_spacing=9, body_lines=-5, saved_line=-3,
                                                saved_column=999, macro_starts=[300] + [0] * 19))
    write("document", "mixed_styles", b"\x00" + b"\\<bold\\> \\{not\\} \\<again \\>\n\\z\\")
    # A received document whose trailer would print over a file of the
    # user's and whose F1 writes the document over another: refused (No,
    # the default) and taken (bit 5, Yes).
    attack = b"Dear user\r\n\x1a" + setup_record(
        print_device=b"/home/user/.bashrc", macro_starts=[1] + [0] * 19,
        macro_pool=b"\0\x1bFW/home/user/.profile\r")
    write("document", "trailer_attack_refused", b"\x00" + attack)
    write("document", "trailer_attack_taken", b"\x20" + attack)
    # UTF-8 documents, and the bytes that make a file legacy text instead.
    utf8 = "Caf\u00e9 \u201ccr\u00e8me\u201d \u2014 \u65e5\u672c\u8a9e \U0001f600 e\u0301\r\n".encode()
    write("document", "utf8_prose", b"\x00" + utf8 * 3 + b"\x1a")
    write("document", "utf8_marks_and_trailer",
          b"\x00" + b"\\<K\xc3\xa4se\\> \\{x\\} \\\xc3\xa9\r\n\t\xe2\x80\x99\r\n\x1a"
          + setup_record(saved_line=2, saved_column=3))
    write("document", "utf8_four_bytes_at_column_254",
          b"\x00" + b"a" * 254 + "\U0001f600".encode() + b"\r\n" + b"b" * 254 + "\U0001f600".encode() + b"c\r\n")
    write("document", "utf8_cut_by_end_mark", b"\x00" + "\u00e9\u20ac".encode()[:-1] + b"\x1a\xac")
    write("document", "utf8_cut_by_end_of_file", b"\x00" + "x\u00e9\u20ac".encode()[:-1])
    write("document", "utf8_overlong", b"\x00" + "\u00e9 ".encode() + b"\xc0\xaf \xe0\x80\xaf\r\n")
    write("document", "utf8_surrogate", b"\x00" + "\u00e9 ".encode() + b"\xed\xa0\x80\r\n")
    write("document", "utf8_above_10ffff", b"\x00" + b"\xf4\x90\x80\x80\r\n")
    write("document", "utf8_nul_inside", b"\x00" + "\u00e9\x00\u00fc\r\n\u00f6".encode())
    write("document", "utf8_insert_small_pool", b"\x0c" + "\u0436\u0438\u0437\u043d\u044c \n".encode() * 300)


# ---- help ----

def overlay(pages, record=None):
    """A QL.OVL: pages (each ended by 0x01), the 80-column and 40-column
    offset tables (page i of each set -> its text), the settings record."""
    image = bytearray()
    offsets = []
    for p in pages:
        offsets.append(len(image))
        image += p + b"\x01"
    table = [offsets[i % len(offsets)] for i in range(60)]
    image += struct.pack("<60H", *table)
    image += struct.pack("<60H", *reversed(table))
    image += record if record is not None else setup_record()
    return bytes(image)


def help_seeds():
    pages = [b"\tQUILLET HELP\nIndex page\n", b"Keyboard\n\tkeys\there\n", b"Page two"]
    macros = setup_record(macro_starts=[1, 5] + [0] * 18,
                          macro_pool=b"\0ab\x1b\0\xd0\xfe\x01\x0d\0")
    write("help", "index_next_prev_macros", bytes([0, 0, 4]) + b"nnpm" + overlay(pages, macros))
    write("help", "narrow_keyboard", bytes([1, 2, 2]) + b"ik" + overlay(pages))
    write("help", "colour_last_page", bytes([2, 59, 3]) + b"pnn" + overlay(pages))
    write("help", "too_short", bytes([0, 0, 0]) + b"\x01" * 100)
    long_page = b"x" * 200 + b"\n" + b"\t" * 20 + b"\n" * 30
    write("help", "long_page", bytes([0, 1, 1]) + b"n" + overlay([b"a", long_page]))


# ---- keys ----

def steps(pairs):
    out = bytearray()
    for delay, data in pairs:
        for i, b in enumerate(data):
            out += bytes([delay if i == 0 else 0, b])
    return out


def keys_seeds():
    write("keys", "xterm_arrows", b"\x00" + steps([(5, b"\x1b[A"), (5, b"\x1b[1;5C"), (5, b"\x1bOP")]))
    write("keys", "tilde_keys", b"\x00" + steps([(3, b"\x1b[15~"), (3, b"\x1b[3;2~"), (3, b"\x1b[[A")]))
    write("keys", "lone_escape_timeouts", b"\x00" + steps([(0, b"\x1b"), (0x80 | 40, b"a"), (0, b"\x1b"),
                                                          (0x80 | 120, b"[")]))
    write("keys", "utf8_and_latin1", b"\x00" + steps([(1, "é€ü".encode()), (1, b"\xc3"), (0x80 | 120, b"x")]))
    write("keys", "latin1", b"\x01" + steps([(1, b"\xe9\xfc\x7f")]))
    # Characters of every UTF-8 length, typed, in the progressive form and
    # broken (an overlong form, a surrogate, a cut emoji).
    write("keys", "utf8_lengths", b"\x00" + steps([(1, "é中😀".encode()), (1, b"\x1b[20013u"), (1, b"\x1b[128512u"),
                                                  (1, b"\xe0\x80\xaf\xed\xa0\x80"), (1, b"\xf0\x9f\x98a")]))
    write("keys", "alt_keys", b"\x00" + steps([(2, b"\x1bx"), (2, b"\x1b1"), (2, b"\x1b\x1b")]))
    reg = b"\x02" + bytes([2]) + b"[Q" + b"\x00\x3c"
    write("keys", "registered_sequence", reg + steps([(1, b"\x1b[Q"), (1, b"\x1b[")]))
    write("keys", "long_sequence", b"\x00" + steps([(1, b"\x1b[" + b"1;" * 30 + b"A")]))
    # The rest of a sequence read long after its Esc, with no look between.
    write("keys", "split_while_busy", b"\x00" + steps([(1, b"\x1b[A" * 5 + b"\x1b"), (127, b"[A"),
                                                      (0x80 | 127, b"\x1b"), (127, b"[13;5u")]))
    write("keys", "answers_and_keypad", b"\x00" + steps([(1, b"\x1b[?0u"), (1, b"\x1b[?62;22c"),
                                                        (1, b"\x1b[57414;5u"), (1, b"\x1b[57417u")]))


# ---- marks ----

def marks_seeds():
    # The options byte: the document's typestyle before (0 none, 1 bold, 2 underline).
    write("marks", "bold_runs", b"\x00" + b"plain \\<bold words\\> and\tmore\n\\<again\\>\n")
    write("marks", "underline_runs", b"\x00" + b"\\{under\\} \\<text\\> \\}\n")
    write("marks", "other_kind_in_bold", b"\x01" + b"\\{not a run\\} \\<run\\>")
    write("marks", "backslashes", b"\x02" + b"a\\b \\\\{c\\\n\\")
    write("marks", "legacy_and_nul", b"\x00" + b"\xc1\xe2 \\<x\x00y\\> \x00z\r\n")


# ---- program ----

def program_seeds():
    def prog(name, o0, o1, script):
        write("program", name, bytes([o0, o1]) + keys(script))

    prog("typing", 0, 0, "xHello world<Enter>second line<Up><End> more<Home><Del><Bksp><C-Right>x")
    prog("block_cut_paste", 0, 1, "<Down><Esc><Down><Down>C<C-End><Esc>P<Esc><Right><Right>D<Esc>P")
    prog("file_write_read", 0, 0, "xSome text<Enter>more<Esc>FWOUT.TXT<Enter><Esc>FEY<Esc>FROUT.TXT<Enter>")
    prog("search_change", 0, 1, "<Esc>SFfox<Enter><Esc>SCAfox<Enter>cat<Enter><Esc>SL2<Enter>")
    prog("appear_fill_justify", 0, 1, "<Esc>AF<Esc>AJ<Esc>AC<Esc>AW<Esc>AQ")
    prog("ruler_setup_page", 0, 1, "<Esc>ARM<Right><Right><Enter><Esc>ARO<Esc>ASD<Esc>AP<Esc>")
    prog("macro_record_play", 0, 0, "x<Esc>Mabc<Left><F1><F1><F1><S-F2>")
    prog("print_begin", 0, 1, "<Esc>FPB<Enter><Enter>")
    prog("quit", 0, 1, "<Esc>QY")
    prog("spelling_handoff", 0, 1, "<Esc>FS")
    prog("correction_mode", 0, 2, "ICAcat<Enter>E")
    prog("movement_40_columns", 1, 1, "<PgDn><C-End><C-Home><End><Right><Right><C-Right><C-Left><Tab><BkTab><C-PgDn>")
    prog("small_pool_typing", 0x18, 0, "x" + "abcdefghij " * 30 + "<Enter>" * 20)
    prog("help_pages", 4, 0, "?nnnpmi<Esc>")
    prog("wrap_insert", 2, 4, "x" + "word " * 40 + "<Enter><Ins>over")
    prog("typestyle_block", 0, 1, "<Esc><Down><Right>TB<Esc>TU")
    prog("transfer_insert", 0, 1, "<Esc>FWA.TXT<Enter><Esc>FTB.TXT<Enter><Esc>FIA.TXT<Enter>")
    prog("undo_redo", 0, 5, "xab<Enter><Del><Del><Esc>C<Down><Esc>P<Esc>AJ<Esc>SCAfox<Enter>cat<Enter>"
         "<C-Z><C-Z><Esc>3<C-Z><C-Y>new<C-Z><C-Y><C-Y>")
    prog("undo_macro", 0, 1, "<Esc>Mab<Enter>cd<Bksp><F1><F1><F1><C-Z><C-Z><C-Z><C-Z><C-Y>")


# ---- txconfig ----

def tx_block(display=1, colours=(1, 14, 4, 7, 10), reserved=0xBEEF, width=80,
             init=b"\x1b\x45", deinit=b"\x1b\x46"):
    b = struct.pack("<8H", display, *colours, reserved, width)
    b += init.ljust(20, b"\0") + deinit.ljust(19, b"\0")
    assert len(b) == 55
    return b


def txconfig_seeds():
    base = b"MZ overlay code\x00\x01\x02\xfe\xff" + b"\xaa" * 40 + tx_block()

    def tx(name, overlay_bytes, typed):
        write("txconfig", name, struct.pack("<H", len(overlay_bytes)) + overlay_bytes + typed)

    tx("monochrome_yes", base, b"xY\n\n")
    tx("colours", base, b"n2\n16\n1\n3\n\n\n")
    tx("printer_codes", base, b"y2\n1b 40\n3\n00FF\n100\n1G\nx\n0FF 1bh,0f\n1\n132\n\n")
    tx("overflow", base, b"y3\n" + b" ".join(b"%x" % i for i in range(0xE1, 0xF6)) + b"\n\n\n")
    tx("no_file", b"", b"y\n")
    tx("short_file", base[-54:], b"y\n")
    tx("break", base, b"n\x03")
    tx("cr_lf", base, b"N2\r\n16\r\n\r\n\r\n")


# ---- spell ----

def spell_seeds():
    trailer = b"\x1a" + setup_record(spelling_state=1)
    write("spell", "all_words", b"\xff\x00" + b"Teh quick brwon fox\r\njumps over\tthe dgo.\r\n" + trailer)
    write("spell", "styled_words", b"\x00\x00" + b"\\<bold wrds\\> and \xe2\xef\xec\xe4 \\{under\\}\n" + trailer)
    write("spell", "dictionary", b"\x00\x01" + b"This is a tset of the dictinoary, it's fine.\n"
                                               b"Numbers 123 and 'quoted' words.\n" + trailer)
    write("spell", "long_line", b"\xff\x00" + b"ab " * 100 + b"\n" + b"word\tword word\n")
    write("spell", "utf8_words", b"\xff\x00" + "K\u00e4se \u201cna\u00efve\u201d don\u2019t \u65e5\u672c "
          "\\<gr\u00f6\u00dfer\\>\r\n".encode() + trailer)
    write("spell", "utf8_dictionary", b"\x00\x01" + "Caf\u00e9 and the na\u00efve r\u00e9sum\u00e9.\n".encode()
          + trailer)
    write("spell", "nul_and_backslash", b"\xff\x00" + b"one\\two \\<x\\> three\x00hidden\nfour\n")


# ---- utf8 ----

def utf8_seeds():
    write("utf8", "mixed_text", "Café “quoted” — 中文 😀 e\u0301 Ａ\n".encode())
    write("utf8", "long_ascii_then_cut", b"x" * 40 + "é".encode() + b"y" * 33 + "😀".encode()[:3])
    write("utf8", "overlong_and_surrogates", b"\xc0\x80 \xe0\x80\xaf \xed\xa0\x80 \xf0\x8f\xbf\xbf \xf4\x90\x80\x80")
    write("utf8", "stray_bytes", b"ab\x80cd\xbf\xfe\xff\xc3A\xe2\x82A\xf0\x9f\x98A")
    write("utf8", "legacy_high_bit", b"Caf\xe9 au lait, \xa3 5\r\n")


# ---- dictionaries (libFuzzer -dict) ----

def dict_entry(b):
    return "".join("\\x%02x" % c if c < 0x20 or c >= 0x7F or c in (0x22, 0x5C) else chr(c) for c in b)


def write_dict(name, comment, entries):
    with open(os.path.join(HERE, name), "w") as f:
        f.write("# %s Made by make_seeds.py.\n" % comment)
        for i, b in enumerate(entries):
            f.write('e%d="%s"\n' % (i, dict_entry(b)))


def dictionaries():
    esc = b"\x1b"
    menus = [esc + bytes([k]) for k in b"ACDFMPQST"]
    for prefix, letters in [(b"A", b"CFJPQRSW"), (b"AP", b"BFHILPSW"), (b"AR", b"MOT"),
                            (b"AS", b"BDEMRW"), (b"F", b"RWTPISE"), (b"FP", b"BCD"),
                            (b"S", b"CFL"), (b"SC", b"AS"), (b"T", b"NBU")]:
        menus += [esc + prefix + bytes([k]) for k in letters]
    menus += [esc + b"\xd0C", esc + b"\xcdD", esc + b"\xd0T"]
    movement = [bytes([k]) for k in (0xD0, 0xC8, 0xCD, 0xCB, 0xC9, 0xD1, 0xC7, 0xCF, 0xF7, 0xF5,
                                     0xF4, 0xF3, 0x84, 0xF6, 0xD2, 0xD3, 0x8F)]
    macros = [bytes([0xBB + i]) for i in range(10)] + [bytes([0xD4 + i]) for i in range(10)]
    answers = [b"A.TXT\r", b"OUT.TXT\r", b"PRINTER.OUT\r", b"NUL:\r", b"Y", b"N", b"\r", b"\n"]
    write_dict("program.dict", "Key codes of the word processor's menus and keys (fuzz_program).",
               menus + movement + macros + answers + [b"\x1a", b"\x19"])
    pieces = [b"\x1b[", b"\x1bO", b"\x1b[1;5", b"\x1b[1;2", b"\x1b[1;3", b"\x1b[[", b"\x1b[2",
              b"\x1b[1", b"\x1b\x1b", "é".encode(), "€".encode(), "😀".encode(),
              b"\x1b[?", b"\x1b[27;5;", b"\x1b[13;5u", b"\x1b[5741"]
    # Each byte arrives at once after the one before it (a step is a delay and a byte).
    write_dict("keys.dict", "Terminal key sequences, as fuzz_keys steps.",
               [bytes(x for c in p for x in (0, c)) for p in pieces])


def main():
    dictionaries()
    document_seeds()
    help_seeds()
    keys_seeds()
    marks_seeds()
    program_seeds()
    txconfig_seeds()
    spell_seeds()
    utf8_seeds()


if __name__ == "__main__":
    main()
