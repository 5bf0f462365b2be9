#!/usr/bin/python3
"""A loopback server that checks OAuth 1.0a signatures with python3-oauthlib's signature functions.

POST /check with a JSON object {method, url, body, authorization, consumer_secret, token_secret} answers
{"base_string", "valid"} for that request as oauthlib reads it. Any other request is itself checked, with the
consumer secret given on the command line and the token secrets given as --token KEY SECRET: 200 when the
signature holds, 401 otherwise, both with the same JSON reply.
"""
import argparse
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit

import hmac

from oauthlib.oauth1.rfc5849 import signature, utils


def check(method, url, body, authorization, consumer_secret, token_secret):
    params = signature.collect_parameters(uri_query=urlsplit(url).query, body=body or None,
                                          headers={"Authorization": authorization})
    base = signature.signature_base_string(method.upper(), signature.base_string_uri(url),
                                           signature.normalize_parameters(params))
    header = dict(utils.parse_authorization_header(authorization))
    expected = signature.sign_hmac_sha1(base, consumer_secret, token_secret)
    return {"base_string": base, "valid": hmac.compare_digest(expected, utils.unescape(header.get("oauth_signature", "")))}


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    consumer_secret = ""
    token_secrets = {}

    def reply(self, status, payload):
        data = json.dumps(payload).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)

    def body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def handle_any(self):
        raw = self.body()
        try:
            if self.command == "POST" and self.path == "/check":
                asked = json.loads(raw)
                self.reply(200, check(asked["method"], asked["url"], asked.get("body"), asked["authorization"],
                                      asked["consumer_secret"], asked["token_secret"]))
                return
            authorization = self.headers.get("Authorization", "")
            header = dict(utils.parse_authorization_header(authorization))
            form = (self.headers.get("Content-Type") or "").startswith("application/x-www-form-urlencoded")
            url = "http://" + self.headers.get("Host", "") + self.path
            result = check(self.command, url, raw.decode("utf-8") if form else None, authorization,
                           self.consumer_secret, self.token_secrets.get(utils.unescape(header.get("oauth_token", "")), ""))
            self.reply(200 if result["valid"] else 401, result)
        except Exception as error:  # a request oauthlib cannot read at all
            self.reply(400, {"error": str(error)})

    do_GET = do_POST = do_PUT = do_DELETE = handle_any

    def log_message(self, format, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0, help="0: one the system picks, said on the first line")
    parser.add_argument("--consumer-secret", default="")
    parser.add_argument("--token", nargs=2, action="append", default=[], metavar=("KEY", "SECRET"))
    options = parser.parse_args()
    Handler.consumer_secret = options.consumer_secret
    Handler.token_secrets = dict(options.token)
    server = ThreadingHTTPServer(("127.0.0.1", options.port), Handler)
    print("listening on port %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
