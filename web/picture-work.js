// "Picture to import" in a worker of its own, so that the editor's tab stays
// responsive however large the picture: decoding (without colour management),
// the refusal over the converters' limit, the high-quality fit to the canvas,
// and the colour mapping. The page gets the .pik's bytes and the number of
// records (or why the write failed), and meanwhile the share of rows mapped.
// A worker does one picture and is then ended, so its memory goes back at once.
// Runs inside the module's scope (--pre-js).
let pixelmoorStarted = false;
const pixelmoorJobs = [];
Module.onRuntimeInitialized = () => {
  pixelmoorStarted = true;
  for (const job of pixelmoorJobs.splice(0)) convertPicture(job);
};
self.onmessage = e => (pixelmoorStarted ? convertPicture(e.data) : pixelmoorJobs.push(e.data));

function refuseOver(name, width, height) {
  const refusal = Module._pixelmoorPictureRefusal(width, height);
  if (refusal) throw new Error(name + ': ' + UTF8ToString(refusal));
}

// The picture's RGBA pixels, fitted into fit.width x fit.height when it is
// larger and fit is given; refused over the converters' limit, before it is
// decoded where the page knows its size.
async function picturePixels(file, size, fit) {
  if (size) refuseOver(file.name, size.width, size.height);
  const plain = {colorSpaceConversion: 'none', premultiplyAlpha: 'none'};
  let bitmap = await createImageBitmap(file, plain);
  try {
    refuseOver(file.name, bitmap.width, bitmap.height);
    const shrink = fit ? Math.min(fit.width / bitmap.width, fit.height / bitmap.height) : 1;
    if (shrink < 1) {
      const fitted = await createImageBitmap(bitmap, Object.assign({resizeQuality: 'high',
        resizeWidth: Math.max(1, Math.round(bitmap.width * shrink)), resizeHeight: Math.max(1, Math.round(bitmap.height * shrink))}, plain));
      bitmap.close();
      bitmap = fitted;
    }
    if (typeof OffscreenCanvas !== 'function') throw new Error('this browser cannot read pictures in a worker');
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', {willReadFrequently: true});
    context.drawImage(bitmap, 0, 0);
    return {width: bitmap.width, height: bitmap.height, rgba: context.getImageData(0, 0, bitmap.width, bitmap.height).data};
  } finally {
    bitmap.close();
  }
}

// job: {file, size: {width, height} or null, mode (0 exact, 1 nearest, 2 dither),
// fit: {width, height} or null}.
async function convertPicture(job) {
  try {
    // (No destructuring: the build's old JavaScript minifier mangles it.)
    const picture = await picturePixels(job.file, job.size, job.fit);
    const width = picture.width, height = picture.height, pixelBytes = picture.rgba.length;
    const out = '/picture.pik';
    const path = new TextEncoder().encode(out + '\0');
    const buffer = _malloc(pixelBytes + path.length);
    if (!buffer) throw new Error('not enough memory for the picture');
    let records;
    try {
      HEAPU8.set(picture.rgba, buffer);
      picture.rgba = null;  // one copy of the pixels while they are mapped
      HEAPU8.set(path, buffer + pixelBytes);
      let rows = 0, shown = -1;
      Module.pixelmoorRowsRead = n => {
        rows += n;
        const share = Math.floor(rows * 100 / height);
        if (share !== shown) postMessage({progress: share});
        shown = share;
      };
      records = Module._pixelmoorPictureToRaster(buffer, width, height, buffer + pixelBytes, job.mode);
    } finally {
      _free(buffer);
    }
    if (records < 0) {
      postMessage({failed: UTF8ToString(Module._pixelmoorErrorText(-records))});
      return;
    }
    const bytes = FS.readFile(out);
    FS.unlink(out);
    postMessage({bytes, records}, [bytes.buffer]);
  } catch (e) {
    postMessage({error: String((e && e.message) || e)});
  }
}
