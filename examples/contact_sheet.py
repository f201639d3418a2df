"""A contact sheet: the sample and three details of it, placed with Insert.

    PYTHONPATH=bindings/python python3 examples/contact_sheet.py   (after scripts/demo)
"""
import os

import pixavon

SAMPLE = "build/demo/sample.jpg"
os.makedirs("build/examples", exist_ok=True)
sheet = pixavon.Imaging()
sheet.Create(660, 520, False, "#202020")
tiles = [
    # (left, top, opacity, crop rectangle)
    (20, 20, 100, (0, 0, 0, 0)),
    (340, 20, 100, (260, 300, 480, 440)),
    (20, 275, 100, (1000, 820, 320, 240)),
    (340, 275, 60, (1200, 80, 320, 240)),
]
for left, top, opacity, (cl, ct, cw, ch) in tiles:
    sheet.InsertFromFile(SAMPLE, left, top, opacity, cl, ct, cw, ch, 300, 225, "Fit")
sheet.SaveToFile("build/examples/contact_sheet.jpg")
print("build/examples/contact_sheet.jpg", sheet.Width, sheet.Height)
