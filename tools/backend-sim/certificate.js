// Makes the self-signed certificate the simulator serves HTTPS and WSS with.
// A fresh certificate at every start keeps real TLS in the loop without any
// long-lived key lying around: only the certificate is written to disk (for the
// screen and the phone to trust), the private key stays in memory.
import { execFile } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtemp, readFile, rm, writeFile, mkdir } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { promisify } from 'node:util';

const run = promisify(execFile);

/** Creates a P-256 certificate for 127.0.0.1, ::1 and localhost, valid for a week. */
export async function createCertificate({ certPath }) {
  const workDir = await mkdtemp(join(tmpdir(), 'backend-sim-cert-'));
  const keyFile = join(workDir, 'key.pem');
  const certFile = join(workDir, 'cert.pem');
  try {
    await run('openssl', [
      'req',
      '-x509',
      '-newkey',
      'ec',
      '-pkeyopt',
      'ec_paramgen_curve:prime256v1',
      '-nodes',
      '-subj',
      '/CN=127.0.0.1',
      '-addext',
      'subjectAltName=IP:127.0.0.1,IP:::1,DNS:localhost',
      '-days',
      '7',
      '-keyout',
      keyFile,
      '-out',
      certFile,
    ]);
    const [key, cert] = await Promise.all([readFile(keyFile, 'utf8'), readFile(certFile, 'utf8')]);
    if (certPath) {
      await mkdir(dirname(certPath), { recursive: true });
      await writeFile(certPath, cert);
    }
    return { key, cert, certPath, spkiSha256: spkiSha256(cert) };
  } finally {
    await rm(workDir, { recursive: true, force: true });
  }
}

/** Base64 SHA-256 of the certificate's public key, the form Chromium's SPKI allow-list takes. */
export function spkiSha256(certPem) {
  const spki = new X509Certificate(certPem).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(spki).digest('base64');
}
