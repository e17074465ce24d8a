#!/usr/bin/env python3
"""Screenshots of the page for the docs: a picture opened and a target
chosen, at desktop width and at 360 px (a phone).
Usage: web_screenshots.py PAGE_HTML PICTURE OUT_DIR"""
import os, sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from cdp import Browser

page, picture, out = (os.path.abspath(a) for a in sys.argv[1:4])
for name, width, height in (("web-desktop.png", 1200, 860), ("web-phone.png", 360, 1400)):
    browser = Browser("file://" + page, width=width, height=height)
    document = browser.call("DOM.getDocument")["root"]["nodeId"]
    node = browser.call("DOM.querySelector", nodeId=document, selector="#open")["nodeId"]
    browser.call("DOM.setFileInputFiles", files=[picture], nodeId=node)
    browser.wait("document.getElementById('listing').textContent.length > 0")
    browser.eval("""(() => { const t = document.getElementById('target'); t.value = '1';
        t.dispatchEvent(new Event('change')); })()""")
    browser.wait("document.body.dataset.busy === 'false' && document.getElementById('command').textContent.includes('--target')")
    browser.screenshot(os.path.join(out, name))
    browser.close()
