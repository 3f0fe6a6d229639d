#!/usr/bin/python3 -B
"""release/tests/timestamp_server.py --cert PEM --key PEM --chain PEM FOLDER:
an RFC 3161 time-stamping service for tests, over HTTP on 127.0.0.1 alone,
at a port of the system's choosing, which it prints first; openssl ts
answers each request, with the certificate and key given (a certificate
for timeStamping) and the authorities' certificates in chain.  FOLDER, its
own, holds its configuration and serial numbers.  Runs until stopped."""

import argparse
import http.server
import shutil
import subprocess
import tempfile
from pathlib import Path


def config_value(path):
    # openssl's configuration reads $ as a variable and \ as an escape.
    return str(path.resolve()).replace("\\", "\\\\").replace("$", "\\$")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    for option in ("--cert", "--key", "--chain"):
        parser.add_argument(option, type=Path, required=True)
    parser.add_argument("folder", type=Path)
    args = parser.parse_args()
    args.folder.mkdir()
    (args.folder / "serial").write_text("01\n")
    config = args.folder / "openssl.cnf"
    config.write_text(
        "[ tsa ]\ndefault_tsa = test_tsa\n[ test_tsa ]\n"
        f"serial = {config_value(args.folder / 'serial')}\ncrypto_device = builtin\n"
        f"signer_cert = {config_value(args.cert)}\nsigner_key = {config_value(args.key)}\n"
        f"certs = {config_value(args.chain)}\nsigner_digest = sha256\ndefault_policy = 1.2.3.4.1\n"
        "digests = sha1, sha256, sha384, sha512\naccuracy = secs:1\nordering = yes\ntsa_name = yes\n"
        "ess_cert_id_chain = no\ness_cert_id_alg = sha256\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            query = self.rfile.read(int(self.headers["Content-Length"]))
            work = Path(tempfile.mkdtemp(dir=args.folder))
            try:
                (work / "query").write_bytes(query)
                answered = subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile",
                                           work / "query", "-out", work / "reply"],
                                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
                if answered.returncode != 0:
                    self.send_error(500, answered.stderr.decode("utf-8", "replace").strip())
                    return
                reply = (work / "reply").read_bytes()
            finally:
                shutil.rmtree(work)
            self.send_response(200)
            self.send_header("Content-Type", "application/timestamp-reply")
            self.send_header("Content-Length", str(len(reply)))
            self.end_headers()
            self.wfile.write(reply)

    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


main()
