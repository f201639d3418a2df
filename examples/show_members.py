"""Shows what the component can do so far: its member index and the colour members."""
import pixavon

img = pixavon.Imaging()
rows = pixavon.members()
print("Pixavon Imaging: %d members (DISPIDs %d to %d)" % (len(rows), rows[0][0], rows[-1][0]))
print("  e.g. %d %s(%s)" % (rows[15][0], rows[15][1], ", ".join(rows[15][3])))
print()
print("Colour members:")
print("  GetColorFromRGB(255, 136, 0)  = 0x%06X" % img.GetColorFromRGB(255, 136, 0))
print("  GetColorFromHTML('#FF8800')   = 0x%06X" % img.GetColorFromHTML("#FF8800"))
print("  GetColorFromCMYK(0, 0, 0, 50) = 0x%06X" % img.GetColorFromCMYK(0, 0, 0, 50))
print()
print("A new object: IsLoaded=%s Width=%d FormatDefault=%d BackgroundColor=0x%06X" %
      (img.IsLoaded, img.Width, img.FormatDefault, img.BackgroundColor))
