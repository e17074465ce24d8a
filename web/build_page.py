#!/usr/bin/env python3
"""Makes the one self-contained page: the module and the worker's script
inlined into page.html, the page's script after them.
Usage: build_page.py MODULE_JS OUTPUT_HTML"""
import pathlib, sys

here = pathlib.Path(__file__).resolve().parent
module = pathlib.Path(sys.argv[1]).read_text()
worker = module + "\n" + (here / "worker.js").read_text()
page = (here / "page.js").read_text()
for name, text in (("module", worker), ("page script", page)):
    if "</script" in text.lower():
        sys.exit(f"build_page.py: the {name} holds </script and cannot be inlined")
html = (here / "page.html").read_text()
html = html.replace("/*@WORKER@*/", worker).replace("/*@PAGE@*/", page)
pathlib.Path(sys.argv[2]).write_text(html)
