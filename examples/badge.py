"""A transparent PNG badge drawn from shapes and text.

    PYTHONPATH=bindings/python python3 examples/badge.py
"""
import os

import pixavon

os.makedirs("build/examples", exist_ok=True)
img = pixavon.Imaging()
img.Create(240, 240)  # 32-bit, fully transparent
img.DrawEllipseFilled(10, 10, 220, 220, "#1E6FD9", 100, True)
img.DrawEllipseBorder(22, 22, 196, 196, "#FFFFFF", 100, nPenWidth=4, bPenAntiAliasing=True)
img.DrawRoundRectangleGradient(30, 92, 180, 56, 14, "#FFD54F", "#FF8F00", nGradient="Vertical", bAntiAliasing=True)
img.FontAlignment = "Center"
img.SetFont("DejaVu Sans", 28, "#1A1A1A", bFontBold=True, bFontAntiAliasing=True)
img.DrawTextNormal("PIXAVON", 30, 102, 180, 40)
img.SaveToFile("build/examples/badge.png")
print("build/examples/badge.png", img.Width, img.Height, img.IsTransparent)
