"""The X screen as the Wine tests look at it: ImageMagick's `import -window root -depth 8
ppm:-` writes it as a binary PPM, read here into its width, height and RGB bytes."""

PPM_FIELDS = 4  # magic, width, height, largest sample
PPM_MAGIC = b"P6"
PPM_LARGEST_SAMPLE = b"255"


def read_ppm(data):
    """(width, height, RGB bytes) of a binary PPM of 8-bit samples; ValueError otherwise."""
    fields = []
    at = 0
    while len(fields) < PPM_FIELDS:
        while data[at:at + 1].isspace():
            at += 1
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        if end == at:
            raise ValueError("the PPM header ends after %d fields" % len(fields))
        fields.append(data[at:end])
        at = end
    if fields[0] != PPM_MAGIC or fields[3] != PPM_LARGEST_SAMPLE:
        raise ValueError("no binary PPM of 8-bit samples: %r" % fields)
    width, height = int(fields[1]), int(fields[2])
    # One whitespace byte ends the header.
    pixels = data[at + 1:]
    if len(pixels) < 3 * width * height:
        raise ValueError("%d bytes of pixels for %d x %d" % (len(pixels), width, height))
    return width, height, pixels
