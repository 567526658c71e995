// A small static file server for the page, on the loopback interface only.
// Usage: node serve.js FOLDER [PORT]   (PORT 0 picks a free one)
// Prints the address once it listens. Files go out gzip-compressed to browsers
// that take it, with an ETag, so a reload fetches only what changed.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const kTypes = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.txt': 'text/plain; charset=utf-8', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.svg': 'image/svg+xml', '.PIK': 'text/plain; charset=iso-8859-1',
};

// Compressed files by path, made again when the file changes.
const compressed = new Map();

function gzipped(file, st, done) {
  const tag = st.size + '-' + st.mtimeMs;
  const hit = compressed.get(file);
  if (hit && hit.tag === tag) return done(null, hit.bytes);
  fs.readFile(file, (err, bytes) => {
    if (err) return done(err);
    zlib.gzip(bytes, {level: 9}, (e, packed) => {
      if (!e) compressed.set(file, {tag, bytes: packed});
      done(e, packed);
    });
  });
}

function serve(root, port, onListening) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    let file;
    try {
      const rel = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
      file = path.join(root, path.normalize(rel));
    } catch {
      res.writeHead(400).end();
      return;
    }
    if (file !== root && !file.startsWith(root + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (!err && st.isDirectory()) {
        file = path.join(file, 'index.html');
        try { st = fs.statSync(file); } catch (e) { err = e; }
      }
      if (err || !st.isFile()) {
        res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n');
        return;
      }
      const etag = '"' + st.size.toString(36) + '-' + Math.floor(st.mtimeMs).toString(36) + '"';
      // Every file is checked again at each load (the names do not change with
      // a build); unchanged ones cost a 304.
      const headers = {'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
                       'Cache-Control': 'no-cache', 'ETag': etag, 'Vary': 'Accept-Encoding'};
      if (req.headers['if-none-match'] === etag) {
        res.writeHead(304, headers).end();
        return;
      }
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        gzipped(file, st, (e, bytes) => {
          if (e) {
            res.writeHead(500).end();
            return;
          }
          res.writeHead(200, {...headers, 'Content-Encoding': 'gzip', 'Content-Length': bytes.length});
          res.end(req.method === 'HEAD' ? undefined : bytes);
        });
        return;
      }
      const stream = fs.createReadStream(file);
      stream.on('open', () => {
        res.writeHead(200, {...headers, 'Content-Length': st.size});
        stream.pipe(res);
      });
      stream.on('error', () => res.writeHead(404, {'Content-Type': 'text/plain'}).end('not found\n'));
    });
  });
  server.listen(port, '127.0.0.1', () => onListening(server, server.address().port));
  return server;
}

module.exports = {serve};

if (require.main === module) {
  const [folder, port = '8000'] = process.argv.slice(2);
  if (!folder) {
    console.error('usage: node serve.js FOLDER [PORT]');
    process.exit(2);
  }
  serve(folder, Number(port), (_, p) => console.log(`Pixelmoor is served on http://127.0.0.1:${p}/ (Ctrl+C stops it)`));
}
