// What the browser tests share: serving the built site over HTTP on a free port, and the flags
// that run Debian's chromium headless with WebGL2 through SwiftShader.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const contentTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.png': 'image/png',
};

// Serves siteDir on 127.0.0.1 at a free port; the names in `withhold` answer 404.
export function serveSite(siteDir, withhold = []) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://x').pathname).replace(/^\/+/, '');
    const file = path.join(siteDir, name === '' ? 'index.html' : name);
    if (withhold.includes(path.basename(file)) || !file.startsWith(siteDir + path.sep) ||
        !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    const type = contentTypes[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, {'Content-Type': type});
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

export const chromium = process.env.FLUID_CHROMIUM || '/usr/bin/chromium';

// Headless chromium with WebGL2 on the CPU, nothing fetched from the network.
export const chromiumArgs = [
  '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-quic', '--window-size=800,600',
];
