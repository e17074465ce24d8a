#!/usr/bin/env python3
"""The page against the converter, in headless Chromium: for pictures made
here (pictures.py) times every target and a seeded walk of the main
window's options and custom settings, the page's listing must equal what
bitloom-convert writes when run with the command line the page shows, byte
for byte (and a refusal the converter's message). The chosen target's
thumbnail must show what the converter reads back from that listing, and
pasted sprite data must be read as the Target window reads it. Then a real
paste (Ctrl+V with an image on the clipboard), a real copy, and a hostile
picture refused in the converter's words while the page answers.
Usage: parity_test.py PAGE_HTML BITLOOM_CONVERT [SEED] [STEPS]"""
import base64, io, json, os, random, shlex, subprocess, sys, tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pictures
from PIL import Image
from cdp import Browser

page, converter = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
seed = int(sys.argv[3]) if len(sys.argv) > 3 else 1
steps = int(sys.argv[4]) if len(sys.argv) > 4 else 150
rng = random.Random(seed)
work = tempfile.mkdtemp(prefix="bitloom-web-")
failures = []
checked = 0

pics = pictures.make(seed)
for name, data in pics.items():
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)

browser = Browser("file://" + page)
idle = "document.body.dataset.busy === 'false'"


def settle():
    browser.wait(idle)


def js(value):
    return json.dumps(value)


def open_picture(name):
    document = browser.call("DOM.getDocument")["root"]["nodeId"]
    node = browser.call("DOM.querySelector", nodeId=document, selector="#open")["nodeId"]
    browser.call("DOM.setFileInputFiles", files=[os.path.join(work, name)], nodeId=node)
    browser.wait(f"document.getElementById('picture-name').textContent.startsWith({js(name)}) || "
                 f"document.getElementById('status').className === 'error'")
    settle()


def choose(control, value):
    """Sets a list or field as a user does: the value, then its change (and
    for an entry field, Enter)."""
    browser.eval(f"""(() => {{ const c = document.getElementById({js(control)}); c.focus(); c.value = {js(str(value))};
        c.dispatchEvent(new Event('change', {{bubbles: true}}));
        if (c.tagName === 'INPUT') c.dispatchEvent(new KeyboardEvent('keydown', {{key: 'Enter', bubbles: true}})); }})()""")
    settle()


def check(what):
    """The page's listing (or refusal) against the converter run with the page's command line."""
    global checked
    shown = browser.eval("""(() => ({command: document.getElementById('command').textContent,
        listing: document.getElementById('listing').textContent, status: document.getElementById('status').textContent,
        error: document.getElementById('status').className === 'error'}))()""")
    words = shlex.split(shown["command"])
    if not words or words[0] != "bitloom-convert":
        failures.append(f"{what}: no command line shown: {shown}")
        return
    run = subprocess.run([converter] + words[1:], cwd=work, capture_output=True)
    checked += 1
    if shown["error"]:
        expected = run.stderr.decode("utf-8", "replace").rstrip("\n")
        if run.returncode == 0 or expected != shown["status"]:
            failures.append(f"{what}: page refused with {shown['status']!r}, converter {run.returncode}: {expected!r}\n  {shown['command']}")
    elif run.returncode != 0 or run.stdout.decode("utf-8", "surrogateescape") != shown["listing"]:
        failures.append(f"{what}: listing differs (converter exit {run.returncode}, {run.stderr[:200]!r})\n  {shown['command']}")


target_keys = browser.eval("tables.targets.map(t => t.key)")
targets = browser.eval("Array.from(document.getElementById('target').options).map(o => o.value)")
lists = {name: browser.eval(f"document.getElementById({js(name)}).options.length")
         for name in ("invert", "padding", "byteOrder", "rle", "radix")}
prefixes = browser.eval("Array.from(document.getElementById('rowPrefixes').options).map(o => o.value)")

# Every picture under the default options and every target.
names = sorted(pics)
for name in names:
    open_picture(name)
    check(f"{name}, defaults")
    if name.startswith("interlaced"):
        # What the browser decodes is read through WebGL2 where the browser has it (headless Chromium does),
        # translucent levels as they are: the pixels the conversions read against the file's own.
        route = browser.eval("document.body.dataset.pixels")
        held = base64.b64decode(browser.eval("""ask('held').then((b) => { let s = '';
            for (let i = 0; i < b.length; i += 8192) s += String.fromCharCode(...b.subarray(i, i + 8192)); return btoa(s); })"""))
        read = list(Image.open(io.BytesIO(held)).convert("RGBA").getdata())
        truth = list(Image.open(io.BytesIO(pics[name])).convert("RGBA").getdata())
        wrong = sum(1 for a, b in zip(read, truth) if a != b and b[3] != 0) + abs(len(read) - len(truth))
        checked += 1
        if route != "webgl2" or wrong:
            failures.append(f"{name}: pixels read by {route}, {wrong} of {len(truth)} not as in the file")
for index, target in enumerate(targets):
    open_picture(names[index % len(names)])
    choose("target", target)
    check(f"{names[index % len(names)]}, target {target}")

# A seeded walk: each step changes one thing, as a user would.
open_picture(rng.choice(names))
for step in range(steps):
    kind = rng.random()
    if kind < 0.08:
        name = rng.choice(names)
        open_picture(name)
        what = f"open {name}"
    elif kind < 0.5:
        control = rng.choice(list(lists) + ["notation"])
        count = browser.eval(f"document.getElementById({js(control)}).options.length")
        value = rng.randrange(count)
        choose(control, value)
        what = f"{control} = {value}"
    elif kind < 0.65:
        control = rng.choice(["width", "height", "wrap", "rowPrefix"])
        if control == "rowPrefix":
            value = rng.choice(prefixes + ["", "<t>DEFB<t>", "  db ", "<t>.byte<t><t>", "x"])
        else:
            value = rng.choice([str(rng.randrange(0, 300)), "0", "-5", "1e3", "12.5", "abc", "999", "7 7"])
        choose(control, value)
        what = f"{control} = {value!r}"
    elif kind < 0.75:
        value = rng.choice(targets)
        choose("target", value)
        what = f"target {value}"
    else:
        if browser.eval("document.getElementById('custom').hidden"):
            browser.eval("document.getElementById('customise').click()")
            settle()
        controls = browser.eval("""Array.from(document.querySelectorAll('#custom select, #custom input')).map(c =>
            ({id: c.id, words: c.tagName === 'SELECT' ? Array.from(c.options).map(o => o.value) : null}))""")
        control = rng.choice(controls)
        if control["words"]:
            value = rng.choice(control["words"])
        else:
            key = control["id"][len("custom-"):]
            value = {"cell": rng.choice(["none", "8x8", "16x16", "8x16", "3x5"]),
                     "align": rng.choice(["1", "2", "4", "16", "3"]),
                     "threshold": str(rng.randrange(0, 256 * 3)),
                     "preshift": str(rng.choice([0, 0, 2, 8])),
                     "maskColour": rng.choice(["none", "FFFFFF", "7F8080"]),
                     "label": rng.choice(["", "sprite_1", "hero"]),
                     "equate": rng.choice(["", "EQU", "="]),
                     "cAttribute": rng.choice(["", "PROGMEM", "const"])}.get(key, "")
        choose(control["id"], value)
        what = f"{control['id']} = {value!r}"
    check(f"step {step}: {what}")

# The chosen target's thumbnail against the converter's reading back of the
# page's own listing (--reverse, same command line): pixel for pixel, dark
# where the read-back is dark. Pictures small enough to show at 1:1 or more.


def thumbnail_pixels(index):
    """The thumbnail's picture as the page drew it: 0 dark, 1 light, rows of a list; None when it shows none."""
    return browser.eval(f"""(() => {{ const b = document.getElementById('thumb-' + {js(str(index))});
        const c = b.querySelector('canvas'); if (c.hidden) return null;
        const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data, rows = [];
        for (let y = 0; y < c.height; ++y) {{ const row = [];
          for (let x = 0; x < c.width; ++x) row.push(d[(y * c.width + x) * 4] > 127 ? 1 : 0); rows.push(row); }}
        return {{rows, pressed: b.getAttribute('aria-pressed')}}; }})()""")


def read_back(what, listing_name):
    command = shlex.split(browser.eval("document.getElementById('command').textContent"))
    with open(os.path.join(work, listing_name), "w", encoding="utf-8", newline="") as f:
        f.write(browser.eval("document.getElementById('listing').textContent"))
    words = [w for w in command[1:] if w != command[-1]] + ["--reverse", listing_name, "-o", listing_name + ".png"]
    run = subprocess.run([converter] + words, cwd=work, capture_output=True)
    if run.returncode != 0:
        failures.append(f"{what}: --reverse failed: {run.stderr[:300]!r}\n  {shlex.join(words)}")
        return None
    image = Image.open(os.path.join(work, listing_name + ".png")).convert("LA")
    return [[1 if image.getpixel((x, y))[0] > 127 else 0 for x in range(image.width)] for y in range(image.height)]


browser.navigate("file://" + page)  # the walk's options left behind (an inverted picture reads back as it was)
open_picture("grey8.png")
for key in ("window", "ssd1306", "adafruit-gfx", "xbm-bits", "epaper", "zx-sprite"):
    index = target_keys.index(key) if key in target_keys else None
    if index is None:
        failures.append(f"thumbnail: no target {key!r}")
        continue
    choose("target", str(index))
    what = f"thumbnail of {key}"
    shown, expected = thumbnail_pixels(index), read_back(what, f"thumb{index}.txt")
    checked += 1
    if not shown or shown["pressed"] != "true":
        failures.append(f"{what}: none shown, or not shown chosen: {shown and shown['pressed']}")
    elif expected is not None and shown["rows"] != expected:
        failures.append(f"{what}: {len(shown['rows'][0])} x {len(shown['rows'])} differs from the converter's read-back "
                        f"{len(expected[0])} x {len(expected)}")
choose("target", "0")

# Paste Data: the Target window's own cases, read as it reads them.
def paste_data(text):
    browser.eval(f"""(() => {{ const t = document.getElementById('pasted'); t.focus(); t.value = {js(text)};
        t.dispatchEvent(new KeyboardEvent('keydown', {{key: 'Enter', ctrlKey: true, bubbles: true}})); }})()""")
    settle()
    return browser.eval("""[document.getElementById('showing').textContent, document.getElementById('data-width').value,
        document.getElementById('data-height').value]""")


sixteen = "1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16"
xbm = "#define arrow_width 16\n#define arrow_height 8\nstatic unsigned char arrow_bits[] = {\n" + sixteen + "};\n"
paste_cases = [
    ("\t.db\t$3F,$FF\r\n\t.db\t$00,$80\r\n", "Showing: pasted listing, 4 bytes", None),
    ("const unsigned char s[2] = {\n    0x01,0x02,\n};\n", "Showing: pasted C array, 2 bytes", None),
    ("static unsigned char s_bits[] = {\n   0x0c, 0x1e, 0x3f};\n", "Showing: pasted XBM, 3 bytes", None),
    (xbm, "Showing: pasted XBM, 16 bytes, 16 x 8 as its _width and _height state", ("16", "8")),
    ("const unsigned char PROGMEM ship[] = {\n  8, 16,\n" + sixteen + "\n};\n",
     "Showing: pasted C array, 18 bytes, 8 x 16 as its first two bytes state", ("8", "16")),
    ("ship_WIDTH = 24\r\nship_HEIGHT = 2\r\nship:\r\n\t.db\t$FF,$00,$FF\r\n\t.db\t$00,$FF,$00\r\n",
     "Showing: pasted listing, 6 bytes, 24 x 2 as its _WIDTH and _HEIGHT state", ("24", "2")),
]
for text, line, size in paste_cases:
    shown = paste_data(text)
    checked += 1
    if shown[0] != line or (size and tuple(shown[1:]) != size):
        failures.append(f"paste data {text[:30]!r}: shown {shown}, expected {line!r} at {size}")

# Pasted bytes under the own layout, against the converter reading the same bytes back.
paste_data(xbm)
with open(os.path.join(work, "pasted.bin"), "wb") as f:
    f.write(bytes(range(1, 17)))
subprocess.run([converter, "--reverse", "--size", "16x8", "--format", "binary", "pasted.bin", "-o", "pasted.bin.png"],
               cwd=work, check=True)
image = Image.open(os.path.join(work, "pasted.bin.png")).convert("LA")
expected = [[1 if image.getpixel((x, y))[0] > 127 else 0 for x in range(16)] for y in range(8)]
shown = thumbnail_pixels(0)
checked += 1
if not shown or shown["rows"] != expected:
    failures.append(f"pasted data under the own layout: {shown} against {expected}")

# What cannot be read is named, and the current bytes are shown again.
current = browser.eval("document.getElementById('show-current').click()")
settle()
current_line = browser.eval("document.getElementById('showing').textContent")
for text, part in (("no data here", "no listing"), ("0x1,0x2,0x300,0x4", 'cannot read "0x300" on line 1 (over 255)')):
    shown = paste_data(text)
    checked += 1
    if not shown[0].startswith("Not pasted: ") or part not in shown[0] or not shown[0].endswith(". " + current_line):
        failures.append(f"paste data {text!r}: shown {shown[0]!r}")

# A real copy: the button, then the clipboard read back.
browser.call("Browser.grantPermissions", permissions=["clipboardReadWrite", "clipboardSanitizedWrite"])
pasted = pics["rgb8.png"]
browser.eval(f"""(async () => {{
    const bytes = Uint8Array.from(atob({js(__import__('base64').b64encode(pasted).decode())}), c => c.charCodeAt(0));
    await navigator.clipboard.write([new ClipboardItem({{'image/png': new Blob([bytes], {{type: 'image/png'}})}})]); }})()""")
browser.eval("document.getElementById('listing').focus()")
browser.call("Input.dispatchKeyEvent", type="keyDown", key="v", code="KeyV", modifiers=2, windowsVirtualKeyCode=86,
             commands=["paste"])
browser.call("Input.dispatchKeyEvent", type="keyUp", key="v", code="KeyV", modifiers=2, windowsVirtualKeyCode=86)
try:
    browser.wait("document.getElementById('picture-name').textContent.startsWith('pasted.png')")
    settle()
    with open(os.path.join(work, "pasted.png"), "wb") as f:
        f.write(pasted)  # the browser's clipboard may have re-encoded it: the page's name is what the converter reads
    check("pasted with Ctrl+V")
except TimeoutError as e:
    failures.append(f"paste: {e}")

browser.eval("document.getElementById('copy').click()")
browser.wait("document.getElementById('status').textContent.startsWith('Copied')")
copied = browser.eval("navigator.clipboard.readText()")
if copied != browser.eval("document.getElementById('listing').textContent"):
    failures.append("copy: the clipboard does not hold the listing")

# Hostile pictures: refused in the converter's words, the page answering meanwhile.
import struct, zlib
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
hostile = {
    "huge.png": b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 100000, 100000, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"\0" * 1000)) + chunk(b"IEND", b""),
    "cut.png": pics["rgb8.png"][:200],
    "bomb.png": b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 8000, 7999, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(b"\0" * (8001 * 7999), 9)) + chunk(b"IEND", b""),
}
for name, data in hostile.items():
    with open(os.path.join(work, name), "wb") as f:
        f.write(data)
    document = browser.call("DOM.getDocument")["root"]["nodeId"]
    node = browser.call("DOM.querySelector", nodeId=document, selector="#open")["nodeId"]
    browser.call("DOM.setFileInputFiles", files=[os.path.join(work, name)], nodeId=node)
    # The page's own thread answers while the worker reads.
    if browser.eval("1 + 1") != 2:
        failures.append(f"{name}: the page did not answer")
    browser.wait(f"document.getElementById('picture-name').textContent.startsWith({js(name)}) || "
                 f"document.getElementById('status').textContent.startsWith({js(name + ':')})")
    settle()
    status = browser.eval("document.getElementById('status').textContent")
    run = subprocess.run([converter, name], cwd=work, capture_output=True)
    expected = run.stderr.decode().strip().removeprefix("bitloom-convert: ")
    if status.startswith(name + ":"):
        if run.returncode == 0 or status != expected:
            failures.append(f"{name}: page said {status!r}, converter {expected!r}")
    else:
        check(f"hostile {name}")
    checked += 1

browser.close()
for failure in failures:
    print("FAIL", failure)
print(f"parity: {checked} checks, {len(failures)} failures (seed {seed}, {steps} steps, pictures in {work})")
sys.exit(1 if failures else 0)
