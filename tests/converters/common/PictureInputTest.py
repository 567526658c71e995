#!/usr/bin/env python3
"""Pictures from outside through the converters, run as processes: hostile and
damaged files are refused in one line without output, colours equal an
independent decode, standard input and output behave as Unix tools do, and no
output replaces an input. Fixtures are made here, with Pillow or by hand.

  PictureInputTest.py BMP2PIK PIK2BMP TRUNCATE_PRELOAD NO_UNNAMED_PRELOAD [unittest options]
"""
import io
import os
import random
import signal
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

from PIL import Image

BMP2PIK = PIK2BMP = TRUNCATE_PRELOAD = NO_UNNAMED_PRELOAD = None


def run(program, args, cwd, stdin=None, env=None, timeout=30):
    full_env = dict(os.environ, **(env or {}))
    return subprocess.run([program] + args, cwd=cwd, input=stdin, capture_output=True, env=full_env,
                          timeout=timeout)


def preloading(library):
    """The environment that loads a library first; a sanitized build wants its
    run time first, and the library only changes a few calls."""
    return {'LD_PRELOAD': library, 'ASAN_OPTIONS': 'verify_asan_link_order=0:detect_leaks=0'}


def pillow_bytes(image, fmt, **options):
    out = io.BytesIO()
    image.save(out, fmt, **options)
    return out.getvalue()


def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)


def adam7_passes(width, height):
    for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
                           (0, 1, 1, 2)):
        rows = [[(x, y) for x in range(x0, width, dx)] for y in range(y0, height, dy)]
        yield [r for r in rows if r]


def pack_samples(samples, depth):
    """One row of samples at a bit depth, as PNG stores them."""
    if depth == 16:
        return b''.join(struct.pack('>H', s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out, acc, bits = bytearray(), 0, 0
    for s in samples:
        acc = acc << depth | s
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def png(width, height, colour_type, depth, sample_at, extra=b'', interlaced=False):
    """A PNG written by hand: sample_at(x, y) gives the pixel's samples."""
    raw = bytearray()
    if interlaced:
        for rows in adam7_passes(width, height):
            for row in rows:
                raw += b'\0' + pack_samples([s for (x, y) in row for s in sample_at(x, y)], depth)
    else:
        for y in range(height):
            raw += b'\0' + pack_samples([s for x in range(width) for s in sample_at(x, y)], depth)
    ihdr = struct.pack('>IIBBBBB', width, height, depth, colour_type, 0, 0, 1 if interlaced else 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', ihdr) + extra + chunk(b'IDAT', zlib.compress(bytes(raw))) + \
        chunk(b'IEND', b'')


def bmp_rgba(width, height, rgba):
    """A 32-bit BMP with an alpha mask: the reference the records are compared with."""
    pixels = b''.join(bytes((b, g, r, a)) for y in reversed(range(height))
                      for (r, g, b, a) in rgba[y * width:(y + 1) * width])
    header = struct.pack('<IiiHHIIiiII', 108, width, height, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    header += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000) + b'sRGB' + bytes(48)
    return b'BM' + struct.pack('<IHHI', 14 + len(header) + len(pixels), 0, 0, 14 + len(header)) + header + pixels


def records(folder, name, data, mode):
    path = os.path.join(folder, name)
    with open(path, 'wb') as f:
        f.write(data)
    r = run(BMP2PIK, ['-q', '-o', '-'] + ([mode] if mode else []) + [name], folder)
    assert r.returncode == 0, (name, r.stderr)
    return r.stdout


# The palette's greys and colours, so that exact mode gives records too.
PALETTE_SAMPLES = [(0, 0, 0), (255, 255, 255), (255, 0, 0), (0, 0, 170), (85, 255, 85), (97, 97, 97)]


def grey_at(depth):
    top = (1 << depth) - 1

    def at(x, y):
        return ((x * 5 + y * 3) % (top + 1),)
    return at, top


def grey8(value, depth):
    return value * 255 // ((1 << depth) - 1)


class Colours(unittest.TestCase):
    """The records of a picture equal those of an independent decode of it."""

    def check(self, what, data, width, height, rgba):
        with tempfile.TemporaryDirectory() as d:
            for mode in ('', '--nearest'):
                with self.subTest(what=what, mode=mode or 'exact'):
                    got = records(d, 'picture', data, mode)
                    want = records(d, 'reference.bmp', bmp_rgba(width, height, rgba), mode)
                    self.assertEqual(got, want)
                    self.assertRegex(got.split(b'\r\n', 1)[1], rb'\d', 'the picture gives records')

    def test_png_kinds(self):
        w, h = 12, 7
        for depth in (1, 2, 4, 8, 16):
            at, top = grey_at(depth)
            scale = (lambda v: v >> 8) if depth == 16 else (lambda v, d=depth: grey8(v, d))
            if depth == 16:
                def at(x, y):
                    return (((x * 40 + y * 90) % 256) * 257,)
            grey = [(scale(at(x, y)[0]),) * 3 + (255,) for y in range(h) for x in range(w)]
            self.check('grey %d-bit' % depth, png(w, h, 0, depth, at), w, h, grey)
            # tRNS names the grey value at (1, 0) transparent.
            key = at(1, 0)[0]
            trns = chunk(b'tRNS', struct.pack('>H', key))
            keyed = [p[:3] + ((0,) if at(i % w, i // w)[0] == key else (255,)) for i, p in enumerate(grey)]
            self.check('grey %d-bit + tRNS' % depth, png(w, h, 0, depth, at, trns), w, h, keyed)
        colours = PALETTE_SAMPLES
        plte = chunk(b'PLTE', b''.join(bytes(c) for c in colours)) + chunk(b'tRNS', bytes([255, 0, 255]))

        def entry(x, y):
            return ((x + 2 * y) % len(colours),)
        rgba = [colours[entry(x, y)[0]] + ((0,) if entry(x, y)[0] == 1 else (255,)) for y in range(h) for x in range(w)]
        self.check('palette + tRNS', png(w, h, 3, 8, entry, plte), w, h, rgba)

        def rgb16(x, y):
            c = colours[(x * y + x) % len(colours)]
            return tuple(v * 257 for v in c)
        self.check('16-bit RGB', png(w, h, 2, 16, rgb16), w, h,
                   [colours[(x * y + x) % len(colours)] + (255,) for y in range(h) for x in range(w)])

        def rgb(x, y):
            return colours[(3 * x + y) % len(colours)]
        self.check('interlaced RGB', png(w, h, 2, 8, rgb, interlaced=True), w, h,
                   [rgb(x, y) + (255,) for y in range(h) for x in range(w)])

        def grey_alpha(x, y):
            return ((x * 20) % 256, 0 if (x + y) % 3 == 0 else 255)
        self.check('grey + alpha', png(w, h, 4, 8, grey_alpha), w, h,
                   [(grey_alpha(x, y)[0],) * 3 + (grey_alpha(x, y)[1],) for y in range(h) for x in range(w)])

    def check_against_pillow(self, what, data):
        decoded = Image.open(io.BytesIO(data))
        decoded.seek(0)
        rgba = list(decoded.convert('RGBA').getdata())
        self.check(what, data, decoded.width, decoded.height, rgba)

    def test_formats_read_by_other_libraries(self):
        rgb = Image.new('RGB', (16, 10))
        rgb.putdata([PALETTE_SAMPLES[(x // 4 + y // 3) % len(PALETTE_SAMPLES)] for y in range(10) for x in range(16)])
        self.check_against_pillow('JPEG', pillow_bytes(rgb, 'JPEG', quality=95))
        self.check_against_pillow('WebP lossy', pillow_bytes(rgb, 'WEBP', quality=90))
        self.check_against_pillow('WebP lossless', pillow_bytes(rgb.convert('RGBA'), 'WEBP', lossless=True))
        frames = [rgb.convert('P', palette=Image.ADAPTIVE, colors=8)] + [Image.new('P', (16, 10), i) for i in (1, 2)]
        gif = pillow_bytes(frames[0], 'GIF', save_all=True, append_images=frames[1:], duration=40, loop=0)
        self.check_against_pillow('animated GIF (its first frame)', gif)

    def test_cmyk_jpeg(self):
        red = [(255, 0, 0, 255)] * 64
        # Pillow stores CMYK inverted, with the Adobe marker, as most programs do.
        inverted = pillow_bytes(Image.new('CMYK', (8, 8), (0, 255, 255, 0)), 'JPEG', quality=100)
        self.check('inverted CMYK (Adobe)', inverted, 8, 8, red)
        # The same samples without the marker are plain CMYK: stored inverted
        # values of (255, 0, 0, 255) read as red.
        stored = pillow_bytes(Image.new('CMYK', (8, 8), (255, 0, 0, 255)), 'JPEG', quality=100)
        at = stored.index(b'\xff\xee')
        length = struct.unpack('>H', stored[at + 2:at + 4])[0]
        self.check('plain CMYK', stored[:at] + stored[at + 2 + length:], 8, 8, red)


def small_jpeg(width, height):
    image = Image.new('RGB', (width, height))
    image.putdata([((x * 7) % 256, (y * 5) % 256, (x * y) % 256) for y in range(height) for x in range(width)])
    return pillow_bytes(image, 'JPEG', quality=90)


def with_jpeg_size(data, width, height):
    """The frame header's size replaced."""
    at = data.index(b'\xff\xc0')
    return data[:at + 5] + struct.pack('>HH', height, width) + data[at + 9:]


def animated_gif():
    frames = [Image.new('P', (32, 32), i) for i in range(1, 5)]
    for i, f in enumerate(frames):
        f.putdata([(x * y + i) % 16 for y in range(32) for x in range(32)])
    return pillow_bytes(frames[0], 'GIF', save_all=True, append_images=frames[1:], duration=40)


def good_bmp():
    return bmp_rgba(2, 1, [(0, 0, 0, 255), (255, 255, 255, 255)])


class Refusals(unittest.TestCase):
    """A hostile or damaged file: one line in plain words, status 1, no output,
    and the next file of the batch is converted."""

    def refuse(self, what, data, words):
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'bad.pic'), 'wb') as f:
                f.write(data)
            with open(os.path.join(d, 'good.bmp'), 'wb') as f:
                f.write(good_bmp())
            with self.subTest(what=what):
                r = run(BMP2PIK, ['-q', 'bad.pic', 'good.bmp'], d, timeout=20)
                self.assertEqual(r.returncode, 1)
                lines = r.stderr.decode().splitlines()
                self.assertEqual(len(lines), 1, r.stderr)
                self.assertTrue(lines[0].startswith('bmp2pik: bad.pic: '), lines)
                self.assertTrue(any(w in lines[0] for w in words), lines[0])
                self.assertEqual(sorted(os.listdir(d)), ['bad.pic', 'good.PIK', 'good.bmp'])

    def test_sizes_claimed_in_small_files(self):
        gif = b'GIF89a' + struct.pack('<HHBBB', 30000, 30000, 0x80, 0, 0) + bytes(6) + \
            b',' + struct.pack('<HHHHB', 0, 0, 30000, 30000, 0) + b'\x02\x02\x4c\x01\x00;'
        self.assertEqual(len(gif), 35)
        self.refuse('35-byte GIF of 30000 x 30000', gif, ['too large (30000 x 30000'])
        jpeg = with_jpeg_size(small_jpeg(8, 8), 20000, 25000)
        self.refuse('JPEG claiming 20000 x 25000', jpeg, ['too large (20000 x 25000'])
        svg = b'<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="30000"><rect width="1" height="1"/></svg>'
        self.refuse('SVG', svg, ['not a picture of a known format'])
        tga = struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, 30000, 30000, 24, 0)
        self.assertEqual(len(tga), 18)
        self.refuse('18-byte TGA', tga, ['not a picture of a known format'])
        qoi = b'qoif' + struct.pack('>II', 16000, 16000) + bytes([3, 0]) + bytes(16)
        self.assertEqual(len(qoi), 30)
        self.refuse('30-byte QOI of 16000 x 16000', qoi, ['file cut short'])
        # Inside the limit, but the data cannot hold so many pixels.
        self.refuse('JPEG claiming 16000 x 16000', with_jpeg_size(small_jpeg(8, 8), 16000, 16000),
                    ['file cut short', 'corrupt data'])

    def test_hostile_data(self):
        noise = random.Random(20)
        self.refuse('GIF89a and 3000 random bytes', b'GIF89a' + bytes(noise.randrange(256) for _ in range(3000)),
                    ['file cut short', 'corrupt data', 'too large'])
        header = png(4, 4, 2, 8, lambda x, y: (0, 0, 0))[:33]
        endless = header + struct.pack('>I', 0x7fffffff) + b'IDAT' + bytes(20)
        self.assertEqual(len(endless), 61)
        self.refuse('61-byte PNG with a chunk of 2 GiB', endless, ['file cut short', 'corrupt data'])

    def test_files_cut_short(self):
        jpeg = small_jpeg(64, 64)
        gif = animated_gif()
        still = Image.new('RGB', (40, 30))
        still.putdata([((x * 9) % 256, (y * 7) % 256, 99) for y in range(30) for x in range(40)])
        kinds = {
            'JPEG': (jpeg, (30, 40, 50, 60, 70, 80, 90)),
            'GIF': (gif, (60, 70, 80, 90)),
            'WebP': (pillow_bytes(still, 'WEBP', quality=80), (50, 80, 95)),
            'PNG': (png(40, 30, 2, 8, lambda x, y: ((x * 9) % 256, y, 7)), (50, 90, 99)),
            'QOI': (b'qoif' + struct.pack('>II', 4, 4) + bytes([4, 0]) +
                    b''.join(bytes([0xFF, i * 16, 255 - i * 16, i, 255]) for i in range(16)) + bytes(7) + b'\1',
                    (50, 90, 99)),
        }
        for name, (data, percents) in kinds.items():
            for percent in percents:
                self.refuse('%s cut to %d %%' % (name, percent), data[:len(data) * percent // 100],
                            ['file cut short', 'corrupt data'])

    def test_whole_files_convert(self):
        """The files cut above convert when whole."""
        with tempfile.TemporaryDirectory() as d:
            for name, data in (('a.jpg', small_jpeg(64, 64)), ('a.gif', animated_gif())):
                with open(os.path.join(d, name), 'wb') as f:
                    f.write(data)
                r = run(BMP2PIK, ['-q', '-o', 'out.PIK', name], d)
                self.assertEqual((r.returncode, r.stderr), (0, b''))

    def test_bmp_cut_while_read(self):
        # A small file and one of several MiB.
        for width, height in ((300, 200), (1200, 1000)):
            with self.subTest(size=(width, height)):
                self.check_cut_while_read(width, height)

    def check_cut_while_read(self, width, height):
        bmp = bmp_rgba(width, height, [(255, 0, 0, 255)] * (width * height))
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'cut.bmp'), 'wb') as f:
                f.write(bmp)
            with open(os.path.join(d, 'good.bmp'), 'wb') as f:
                f.write(good_bmp())
            r = run(BMP2PIK, ['-q', 'cut.bmp', 'good.bmp'], d,
                    env=dict(preloading(TRUNCATE_PRELOAD), PIXELMOOR_TRUNCATE_FILE='/cut.bmp'))
            self.assertEqual(r.returncode, 1, r.stderr)
            self.assertEqual(r.stderr, b'bmp2pik: cut.bmp: file changed while reading\n')
            self.assertLess(os.path.getsize(os.path.join(d, 'cut.bmp')), len(bmp), 'the file was cut')
            self.assertEqual(sorted(os.listdir(d)), ['cut.bmp', 'good.PIK', 'good.bmp'])


class Streams(unittest.TestCase):
    def test_standard_input_is_bounded(self):
        with tempfile.TemporaryDirectory() as d, tempfile.TemporaryDirectory() as spool:
            with open('/dev/zero', 'rb') as zero:
                r = subprocess.run([BMP2PIK, '-o', 'x.PIK', '-'], cwd=d, stdin=zero, capture_output=True,
                                   env=dict(os.environ, TMPDIR=spool), timeout=120)
            self.assertEqual(r.returncode, 1)
            self.assertRegex(r.stderr.decode(), r'^bmp2pik: standard input: too large \(more than \d+ bytes\)\n$')
            self.assertEqual(os.listdir(d), [])
            self.assertEqual(os.listdir(spool), [])

    def test_no_spooled_file_outlives_a_signal(self):
        for program in (BMP2PIK, PIK2BMP):
            for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
                for preload in ('', NO_UNNAMED_PRELOAD):
                    with self.subTest(program=os.path.basename(program), signal=signo, named=bool(preload)), \
                            tempfile.TemporaryDirectory() as d, tempfile.TemporaryDirectory() as spool:
                        env = dict(os.environ, TMPDIR=spool)
                        if preload:
                            env.update(preloading(preload))
                        p = subprocess.Popen([program, '-o', 'x.out', '-'], cwd=d, stdin=subprocess.PIPE,
                                             stderr=subprocess.PIPE, env=env)
                        p.stdin.write(b'BM' + bytes(100000))
                        p.stdin.flush()
                        # Wait until the spool is open (it shows among the descriptors).
                        deadline = time.time() + 10
                        while time.time() < deadline and not any(
                                os.readlink('/proc/%d/fd/%s' % (p.pid, fd)).startswith(spool)
                                for fd in os.listdir('/proc/%d/fd' % p.pid)):
                            time.sleep(0.01)
                        self.assertEqual(os.listdir(spool), [], 'the spool has no name')
                        p.send_signal(signo)
                        p.communicate(timeout=10)
                        self.assertEqual(p.returncode, 128 + signo)
                        self.assertEqual(os.listdir(spool), [])
                        self.assertEqual(os.listdir(d), [])

    def test_a_reader_that_stops_early_ends_the_converter_quietly(self):
        pik = b'3000 3000\r\n' + b''.join(b'%d %d 34 \r\n' % (x, y) for x in range(0, 3000, 9) for y in range(0, 3000, 9))
        for program, args, data in ((PIK2BMP, ['-o', '-', 'a.PIK'], pik), (BMP2PIK, ['--nearest', '-o', '-', 'a.bmp'], None)):
            with self.subTest(program=os.path.basename(program)), tempfile.TemporaryDirectory() as d:
                if data is None:
                    data = bmp_rgba(600, 600, [(x % 256, 3, 200, 255) for x in range(600 * 600)])
                with open(os.path.join(d, args[-1]), 'wb') as f:
                    f.write(data)
                p = subprocess.Popen([program] + args, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                self.assertEqual(len(p.stdout.read(100)), 100)
                p.stdout.close()
                err = p.stderr.read()
                p.wait(timeout=30)
                self.assertEqual(err, b'')
                self.assertEqual(p.returncode, -signal.SIGPIPE)
                self.assertEqual(sorted(os.listdir(d)), [args[-1]])


class OwnInput(unittest.TestCase):
    def test_an_output_never_replaces_an_input_of_the_same_run(self):
        pik = b'2 1\r\n0 0 16 \r\n'
        cases = [
            ('bmp2pik -o same.bmp same.bmp', BMP2PIK, {'same.bmp': good_bmp()}, ['-o', 'same.bmp', 'same.bmp'],
             'same.bmp: same.bmp: would replace its own input'),
            ('pik2bmp -o x.PIK x.PIK', PIK2BMP, {'x.PIK': pik}, ['-o', 'x.PIK', 'x.PIK'],
             'x.PIK: x.PIK: would replace its own input'),
            ('bmp2pik -o pic.BMP Pic.bmp', BMP2PIK, {'Pic.bmp': good_bmp()}, ['-o', 'pic.BMP', 'Pic.bmp'],
             'Pic.bmp: pic.BMP: would replace its own input'),
            ('through a link', BMP2PIK, {'a.bmp': good_bmp(), 'link.PIK': '->a.bmp'}, ['-o', 'link.PIK', 'a.bmp'],
             'a.bmp: link.PIK: would replace its own input'),
            ('another input of the run', BMP2PIK, {'a.bmp': good_bmp(), 'a.PIK': good_bmp()}, ['a.PIK', 'a.bmp'],
             'a.bmp: a.PIK: would replace its own input'),
        ]
        for what, program, files, args, message in cases:
            with self.subTest(what=what), tempfile.TemporaryDirectory() as d:
                for name, content in files.items():
                    if isinstance(content, str) and content.startswith('->'):
                        os.symlink(content[2:], os.path.join(d, name))
                    else:
                        with open(os.path.join(d, name), 'wb') as f:
                            f.write(content)
                r = run(program, ['-q'] + args, d)
                self.assertEqual(r.returncode, 1)
                self.assertIn(os.path.basename(program).encode() + b': ' + message.encode() + b'\n', r.stderr)
                for name, content in files.items():
                    if not (isinstance(content, str)):
                        with open(os.path.join(d, name), 'rb') as f:
                            self.assertEqual(f.read(), content, name)
                self.assertEqual(sorted(os.listdir(d)), sorted(files))


class PngOutput(unittest.TestCase):
    """PNG output goes through the writer every kept file goes through."""

    def test_links_case_variants_and_modes(self):
        pik = b'2 1\r\n0 0 16 \r\n1 0 15 \r\n'
        with tempfile.TemporaryDirectory() as d:
            with open(os.path.join(d, 'a.PIK'), 'wb') as f:
                f.write(pik)
            os.mkdir(os.path.join(d, 'real'))
            with open(os.path.join(d, 'real', 'kept.png'), 'wb') as f:
                f.write(b'older')
            os.chmod(os.path.join(d, 'real', 'kept.png'), 0o640)
            os.symlink('real/kept.png', os.path.join(d, 'link.png'))
            with open(os.path.join(d, 'Case.PNG'), 'wb') as f:
                f.write(b'older')
            os.chmod(os.path.join(d, 'Case.PNG'), 0o600)
            for target, real, mode in (('link.png', 'real/kept.png', 0o640), ('case.png', 'Case.PNG', 0o600)):
                with self.subTest(target=target):
                    r = run(PIK2BMP, ['-q', '-o', target, 'a.PIK'], d)
                    self.assertEqual((r.returncode, r.stderr), (0, b''))
                    path = os.path.join(d, real)
                    self.assertEqual(Image.open(path).convert('RGB').getdata()[0], (0, 0, 0))
                    self.assertEqual(os.stat(path).st_mode & 0o777, mode)
            self.assertTrue(os.path.islink(os.path.join(d, 'link.png')))
            self.assertEqual(sorted(os.listdir(d)), ['Case.PNG', 'a.PIK', 'link.png', 'real'])
            self.assertEqual(os.listdir(os.path.join(d, 'real')), ['kept.png'])


    def test_no_temporary_outlives_a_signal(self):
        pik = b'3000 3000\r\n' + b''.join(b'%d %d 34 \r\n' % (x, y) for x in range(0, 3000, 5) for y in range(0, 3000, 5))
        for signo in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
            for preload in ('', NO_UNNAMED_PRELOAD):
                with self.subTest(signal=signo, named=bool(preload)), tempfile.TemporaryDirectory() as d:
                    with open(os.path.join(d, 'a.PIK'), 'wb') as f:
                        f.write(pik)
                    with open(os.path.join(d, 'a.png'), 'wb') as f:
                        f.write(b'older')
                    env = dict(os.environ, **(preloading(preload) if preload else {}))
                    p = subprocess.Popen([PIK2BMP, '-q', '-f', 'png', 'a.PIK'], cwd=d, stderr=subprocess.PIPE, env=env)
                    # Until the new file is open beside the old one.
                    seen = False
                    while not seen and p.poll() is None:
                        try:
                            links = [os.readlink('/proc/%d/fd/%s' % (p.pid, fd)) for fd in os.listdir('/proc/%d/fd' % p.pid)]
                        except OSError:
                            links = []
                        seen = any(link.startswith(d) and not link.endswith('/a.PIK') for link in links)
                    self.assertTrue(seen, 'the conversion ended before its output was seen')
                    p.send_signal(signo)
                    p.communicate(timeout=30)
                    self.assertEqual(p.returncode, 128 + signo)
                    self.assertEqual(sorted(os.listdir(d)), ['a.PIK', 'a.png'])
                    with open(os.path.join(d, 'a.png'), 'rb') as f:
                        self.assertEqual(f.read(), b'older')


if __name__ == '__main__':
    BMP2PIK, PIK2BMP, TRUNCATE_PRELOAD, NO_UNNAMED_PRELOAD = sys.argv[1:5]
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:])
