"""A 320 x 240 thumbnail with a text watermark in its lower-right corner.

Run from the repository's folder after scripts/demo (which makes the sample):
    PYTHONPATH=bindings/python python3 examples/thumbnail.py
"""
import os

import pixavon

os.makedirs("build/examples", exist_ok=True)
img = pixavon.Imaging()
assert img.LoadFromFile("build/demo/sample.jpg"), "run scripts/demo first: it makes the sample"
img.Thumbnail(320, 240)
img.SetFont("DejaVu Sans", 18, "#FFFFFF", 80, True, bFontAntiAliasing=True)
img.DrawTextWithShadow("Pixavon", 228, 208)
img.JPEGQuality = 85
img.SaveToFile("build/examples/thumbnail.jpg")
print("build/examples/thumbnail.jpg", img.Width, img.Height)
