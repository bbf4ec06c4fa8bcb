"""Runs a test program beside two SMTP servers on 127.0.0.1 and exits with its status.

Usage: /usr/bin/python3 smtp-peer.py PROGRAM [ARGS...]

One server requires STARTTLS and signs in user "alerts" with password " s3cret pw " over TLS only;
the other speaks plain SMTP without sign-in. Both keep each mail they take as a file in a folder.
The program learns the ports, the certificate to trust and the folder from WRENHOLD_SMTP_STARTTLS_PORT,
WRENHOLD_SMTP_PLAIN_PORT, WRENHOLD_SMTP_CA and WRENHOLD_SMTP_MAILS.
"""
import os
import socket
import ssl
import subprocess
import sys
import tempfile

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        self.count += 1
        path = os.path.join(self.folder, f"mail-{os.getpid()}-{self.count}.eml")
        with open(path, "wb") as f:
            f.write(("MAIL FROM:" + envelope.mail_from + "\r\n").encode())
            for rcpt in envelope.rcpt_tos:
                f.write(("RCPT TO:" + rcpt + "\r\n").encode())
            f.write(b"\r\n" + envelope.original_content)
        return "250 OK"


def authenticate(server, session, envelope, mechanism, data):
    ok = isinstance(data, LoginPassword) and data.login == b"alerts" and data.password == b" s3cret pw "
    return AuthResult(success=ok, handled=False)


def main():
    with tempfile.TemporaryDirectory() as folder:
        cert, key, mails = (os.path.join(folder, n) for n in ("cert.pem", "key.pem", "mails"))
        os.mkdir(mails)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256",
                        "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"], check=True, capture_output=True)
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(cert, key)
        recorder = Recorder(mails)
        starttls = Controller(recorder, hostname="127.0.0.1", port=free_port(), tls_context=context,
                              require_starttls=True, auth_require_tls=True, authenticator=authenticate)
        plain = Controller(recorder, hostname="127.0.0.1", port=free_port())
        starttls.start()
        plain.start()
        try:
            env = dict(os.environ, WRENHOLD_SMTP_STARTTLS_PORT=str(starttls.port),
                       WRENHOLD_SMTP_PLAIN_PORT=str(plain.port), WRENHOLD_SMTP_CA=cert, WRENHOLD_SMTP_MAILS=mails)
            return subprocess.run(sys.argv[1:], env=env).returncode
        finally:
            starttls.stop()
            plain.stop()


if __name__ == "__main__":
    sys.exit(main())
