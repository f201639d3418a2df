"""A Base64 round trip for a web page: a small PNG embedded in an HTML page as a
data URI, and the same text decoded into the object again.

    PYTHONPATH=bindings/python python3 examples/base64.py   (after scripts/demo)
"""
import os

import pixavon

os.makedirs("build/examples", exist_ok=True)
img = pixavon.Imaging()
img.LoadFromFile("build/demo/sample.jpg")
img.Resize(200, 150, "Fit")
text = img.SaveToBase64("PNG")
with open("build/examples/page.html", "w") as page:
    page.write('<!doctype html>\n<title>Pixavon</title>\n'
               '<img alt="sample" src="data:%s;base64,%s">\n' % (img.GetMIMEFromFormat(3), text))
back = pixavon.Imaging()
assert back.LoadFromBase64(text)
back.SaveToFile("build/examples/from_base64.png")
print("build/examples/page.html", len(text), "Base64 characters;", "decoded", back.Width, back.Height,
      back.FormatAsString)
