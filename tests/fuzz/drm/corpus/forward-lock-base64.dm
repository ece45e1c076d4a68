--boundary-1
Content-Type: text/plain
Content-Transfer-Encoding: base64

SGVsbG8gdGhlcmUNCg==
--boundary-1--
