#!/usr/bin/env python3
"""The page's figures, in headless Chromium: the page's size gzipped; the
first conversion after the page loaded; the conversion's time in the worker
against the native converter's CPU time (240 x 128 and 999 x 999 pictures,
every target's option set); an option change until the listing is shown.
Medians of RUNS; the machine's load is printed first, as it inflates every figure. Not a test: it prints figures for bench/README.md.
Usage: web_bench.py PAGE_HTML BITLOOM_CONVERT [RUNS]"""
import gzip, os, time, random, resource, shlex, statistics, subprocess, sys, tempfile, zlib, struct

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser

page, converter = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
runs = int(sys.argv[3]) if len(sys.argv) > 3 else 9
work = tempfile.mkdtemp(prefix="bitloom-bench-")
rng = random.Random(7)


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def photo(path, w, h):
    """A grey picture of soft shapes and noise, as a photo is to a sprite tool."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(max(0, min(255, (x * 7 + y * 3) % 256 // 2 + 64 + rng.randrange(-40, 40))) for x in range(w))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(bytes(raw), 6)) + chunk(b"IEND", b""))


print("load average: " + " ".join(f"{v:.1f}" for v in os.getloadavg()) + f" on {os.cpu_count()} cores")
html = open(page, "rb").read()
print(f"page: {len(html)} bytes, {len(gzip.compress(html, 9))} gzipped")

photo(os.path.join(work, "small.png"), 240, 128)
photo(os.path.join(work, "large.png"), 999, 999)


def native_cpu(words):
    """Median CPU and wall seconds of the converter with these words (a child's
    user + system time; the wall time as the worker's is, on a busy machine
    both grow)."""
    times, walls = [], []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run([converter] + words, cwd=work, stdout=subprocess.DEVNULL, check=True)
        walls.append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        times.append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
    return statistics.median(times), statistics.median(walls)


browser = Browser("file://" + page)
idle = "document.body.dataset.busy === 'false'"


def open_picture(name):
    document = browser.call("DOM.getDocument")["root"]["nodeId"]
    node = browser.call("DOM.querySelector", nodeId=document, selector="#open")["nodeId"]
    browser.call("DOM.setFileInputFiles", files=[os.path.join(work, name)], nodeId=node)
    browser.wait(f"document.getElementById('picture-name').textContent.startsWith('{name}')")
    browser.wait(idle)


def since(mark, until="bitloom-listing"):
    return browser.eval(f"""(() => {{ const m = performance.getEntriesByName('{mark}', 'mark').pop();
        const l = performance.getEntriesByName('{until}', 'mark').pop(); return l.startTime - m.startTime; }})()""")


open_picture("small.png")
print(f"first conversion after load (open to listing shown, 240 x 128): {since('bitloom-load'):.1f} ms")

for name, size in (("small.png", "240 x 128"), ("large.png", "999 x 999")):
    open_picture(name)
    browser.eval("""(() => { const w = document.getElementById('width'), h = document.getElementById('height');
        w.value = '999'; h.value = '999'; w.dispatchEvent(new Event('blur')); h.dispatchEvent(new Event('blur')); })()""")
    browser.wait(idle)
    targets = browser.eval("Array.from(document.getElementById('target').options).map(o => o.value)")
    for target in targets[:4]:
        browser.eval(f"""(() => {{ const t = document.getElementById('target'); t.value = '{target}';
            t.dispatchEvent(new Event('change')); }})()""")
        browser.wait(idle)
        worker, shown, drawn, painted = [], [], [], []
        for i in range(runs):
            # An option change back and forth: "RLE:" Yes, then No.
            browser.eval(f"""(() => {{ performance.clearMarks('bitloom-painted');
                const r = document.getElementById('rle'); r.value = '{(i + 1) % 2}';
                r.dispatchEvent(new Event('change')); }})()""")
            browser.wait(idle)
            shown.append(since("bitloom-change"))
            drawn.append(since("bitloom-change", "bitloom-thumbnails"))
            browser.wait("performance.getEntriesByName('bitloom-painted', 'mark').length > 0")
            painted.append(since("bitloom-change", "bitloom-painted"))
            worker.append(browser.eval("lastAnswer.ms"))
        command = browser.eval("document.getElementById('command').textContent")
        native, wall = (t * 1000 for t in native_cpu(shlex.split(command)[1:]))
        print(f"{size}, {command}: worker {statistics.median(worker):.2f} ms (wall), native {native:.2f} ms CPU, "
              f"{wall:.2f} ms wall (worker / native CPU {statistics.median(worker) / native:.2f}), "
              f"change to listing shown {statistics.median(shown):.1f} ms, with every thumbnail {statistics.median(drawn):.1f} ms, "
              f"that frame painted {statistics.median(painted):.1f} ms")
browser.close()
