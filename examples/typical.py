"""The typical request: load a JPEG, brighten it, fit it into 800 x 600, write a
caption and save it as PNG. Run from the repository's folder after scripts/demo:
    PYTHONPATH=bindings/python python3 examples/typical.py
"""
import pixavon

img = pixavon.Imaging()
img.LoadFromFile("build/demo/sample.jpg")
img.AdjustBrightness(20)
img.Resize(800, 600, "Fit")
img.SetFont("DejaVu Sans", 24, "#FFFFFF", bFontBold=True, bFontAntiAliasing=True)
img.DrawTextNormal("Pixavon Imaging", 10, 10)
img.SaveToFile("build/demo/result.png")
print("wrote build/demo/result.png:", img.Width, "x", img.Height)
