// Debian's chromium as a phone, shared by the browser tests and the web benchmark: its flags, the phone
// it emulates, and the trust in a test server's own certificate.
import { X509Certificate, createHash } from 'node:crypto';
import fs from 'node:fs';

export const PHONE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true };
export const USER_AGENT =
  'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0.0.0 Mobile Safari/537.36';

// What `openssl x509 -pubkey | openssl pkey -pubin -outform der | openssl dgst -sha256 -binary | base64`
// prints: the hash chromium is told to accept instead of a trusted authority.
export function spkiOf(certFile) {
  const key = new X509Certificate(fs.readFileSync(certFile)).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(key).digest('base64');
}

// puppeteer is the caller's (the benchmark loads it from tests/web/node_modules).
export function launchPhoneBrowser(puppeteer, { chromium, profile, spki }) {
  const args = [
    // WebGL on the CPU: the machines that run this have no GPU.
    '--use-angle=swiftshader',
    '--enable-unsafe-swiftshader',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--lang=en-US',
    // Trusts exactly the test server's key, so the origin counts as secure and the service worker
    // registers (a blanket --ignore-certificate-errors would refuse it).
    `--ignore-certificate-errors-spki-list=${spki}`,
  ];
  // Chromium refuses to start its sandbox as root; anyone else keeps it.
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  return puppeteer.launch({
    executablePath: chromium,
    headless: true, // chromium's --headless=new
    userDataDir: profile,
    args,
    defaultViewport: null,
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
    protocolTimeout: 60000,
  });
}
