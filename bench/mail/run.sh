#!/bin/bash
# Builds the mail benchmark (release, g++) when needed and runs it beside its anchors in the same
# run: the conversions beside iconv; then, with Dovecot and an aiosmtpd sink started on loopback
# (as root, like the tests), fetching 500 Japanese messages of 20 KB with GetMail beside curl over
# one connection and Python's poplib with email decoding to Shift-JIS, and sending 200 with
# SendMail beside curl sending pre-encoded files over one connection; then the same over POP3S
# and over submission with STARTTLS and AUTH. Prints times and ratios.
#   bench/mail/run.sh [build-folder]
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build-bench-mail}
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=gcc \
    -DCMAKE_CXX_COMPILER=g++ -DNORV_BENCH=ON -DNORV_TESTS=OFF -DNORV_GUI=OFF >/dev/null
fi
ninja -C "$build" mail_bench >/dev/null
bench=$build/bench/mail/mail_bench
py=/usr/bin/python3
dir=$(mktemp -d)
chmod 755 "$dir"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$p" 2>/dev/null || true
    wait "$p" 2>/dev/null || true
  done
  rm -rf "$dir"
}
trap cleanup EXIT
# No step waits for ever: a server that went away fails the step within these limits.
step_limit=300
export NORVINET_TIMEOUT=20

echo "== conversions, 10 MB of Japanese text (lines converted one by one) =="
NORV_ACP=932 "$bench" --benchmark_filter='SjisToJis|JisToSjis' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_out="$dir/conv.json" \
  --benchmark_out_format=json >/dev/null
$py - "$dir/conv.json" <<'PY'
import json, sys
rows = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("aggregate_name") == "median":
        conv, who = b["run_name"].rsplit("_", 1)
        rows.setdefault(conv, {})[who] = b["bytes_per_second"] / 1e6
print(f"{'conversion':<12}{'norv MB/s':>11}{'iconv MB/s':>12}{'ratio':>8}")
for conv, r in rows.items():
    print(f"{conv:<12}{r['Norv']:>11.0f}{r['Iconv']:>12.0f}{r['Norv'] / r['Iconv']:>7.2f}x")
PY

if [ "$(id -u)" != 0 ] || [ ! -x /usr/sbin/dovecot ]; then
  echo "(the network benchmarks need root and dovecot-pop3d)"; exit 0
fi
pop=$($py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
smtp=$($py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
pop3s=$($py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
sub=$($py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
smtps=$($py -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
# A test authority and a certificate for localhost.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$dir/ca.key" -out "$dir/ca.pem" -days 2 -subj "/CN=Bench CA" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$dir/server.key" -out "$dir/server.csr" -subj "/CN=localhost" 2>/dev/null
echo "subjectAltName=DNS:localhost,IP:127.0.0.1" > "$dir/san"
openssl x509 -req -in "$dir/server.csr" -CA "$dir/ca.pem" -CAkey "$dir/ca.key" -CAcreateserial \
  -out "$dir/server.pem" -days 2 -extfile "$dir/san" 2>/dev/null
chmod 644 "$dir/server.key"
maildir=$dir/mail/taro/Maildir
mkdir -p "$maildir"/{new,cur,tmp} "$dir/run" "$dir/state"
echo "taro:{PLAIN}secret::::::" > "$dir/passwd"
cat > "$dir/dovecot.conf" <<CONF
protocols = pop3
listen = 127.0.0.1
base_dir = $dir/run
state_dir = $dir/state
log_path = $dir/dovecot.log
ssl = yes
ssl_cert = <$dir/server.pem
ssl_key = <$dir/server.key
disable_plaintext_auth = no
auth_failure_delay = 0
default_internal_user = dovecot
default_login_user = dovenull
mail_location = maildir:$dir/mail/%u/Maildir
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $dir/passwd
}
userdb {
  driver = static
  args = uid=nobody gid=nogroup home=$dir/mail/%u
}
service pop3-login {
  chroot =
  # One log-in process for every connection (its TLS sessions resume), as a busy server runs.
  service_count = 0
  inet_listener pop3 {
    port = $pop
  }
  inet_listener pop3s {
    port = $pop3s
    ssl = yes
  }
}
service anvil {
  chroot =
}
CONF
# 500 Japanese messages of about 20 KB, encoded as Japanese mail programs send them.
$py - "$maildir/new" <<'PY'
import email.message, email.policy, sys
text = ("吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
        "東京都千代田区丸の内1丁目、2026年12月7日（月）午後3時30分に会議を開催します。\n")
body = text * (20000 // len(text.encode("iso-2022-jp")))
for i in range(500):
    m = email.message.EmailMessage(policy=email.policy.SMTP)
    m["From"] = "山田太郎 <taro@localhost>"
    m["To"] = "taro@localhost"
    m["Subject"] = "会議の件 %d" % i
    m.set_content(body, charset="iso-2022-jp", cte="7bit")
    with open("%s/%010d.bench" % (sys.argv[1], i), "wb") as f:
        f.write(m.as_bytes())
PY
chown -R nobody:nogroup "$dir/mail"
/usr/sbin/dovecot -F -c "$dir/dovecot.conf" & pids+=($!)
mkdir -p "$dir/sink"/{new,cur,tmp}
$py "$root/tests/mail/smtp_sink.py" "$smtp" "$dir/sink" "$dir/envelopes.log" 127.0.0.1 \
  --tls "$dir/server.pem" "$dir/server.key" "$sub" "$smtps" "$dir/auth.log" >"$dir/sink.log" 2>&1 & pids+=($!)
# Ready means greeting: each server answers a new connection with its first line within the
# time (a port that accepts but never speaks counts as down).
cat > "$dir/greets.py" <<'PY'
import socket, ssl, sys
def greeting(port, tls):
    s = socket.create_connection(("127.0.0.1", port), timeout=2)
    s.settimeout(2)
    if tls:
        s = ssl.create_default_context(cafile=sys.argv[1]).wrap_socket(s, server_hostname="localhost")
    line = s.recv(512)
    s.close()
    return line
for server in sys.argv[2:]:
    port, want, tls = server.split(":")
    if not greeting(int(port), tls == "tls").startswith(want.encode()):
        sys.exit(1)
PY
servers_up() {
  for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null || return 1; done
  timeout 10 $py "$dir/greets.py" "$dir/ca.pem" "$pop:+OK:plain" "$smtp:220:plain" \
    "$pop3s:+OK:tls" "$sub:220:plain" 2>/dev/null
}
ready=0
for _ in $(seq 100); do
  if servers_up; then ready=1; break; fi
  sleep 0.1
done
if [ "$ready" != 1 ]; then
  echo "the servers did not start (dovecot.log, sink.log below)" >&2
  tail -5 "$dir/dovecot.log" "$dir/sink.log" >&2 2>/dev/null || true
  exit 1
fi
# Before each timed step: the servers are still there, else the step is not run.
check_servers() {
  if ! servers_up; then
    echo "a server has gone before: $1 (dovecot.log, sink.log below)" >&2
    tail -5 "$dir/dovecot.log" "$dir/sink.log" >&2 2>/dev/null || true
    exit 1
  fi
}

cat > "$dir/pop_fetch.py" <<'PY'
import email, email.policy, poplib, sys
p = poplib.POP3("127.0.0.1", int(sys.argv[1]))
p.user("taro"); p.pass_("secret")
for n in range(1, len(p.list()[1]) + 1):
    m = email.message_from_bytes(b"\r\n".join(p.retr(n)[1]), policy=email.policy.default)
    out = (str(m["From"]) + str(m["Subject"]) + m.get_content()).encode("cp932", "replace")
p.quit()
PY
# One pre-encoded message for curl, and the chained command that sends it 200 times over one
# connection.
$py - "$dir/message.eml" <<'PY'
import email.message, email.policy, sys
m = email.message.EmailMessage(policy=email.policy.SMTP)
m["From"] = "taro@localhost"; m["To"] = "taro@localhost"; m["Subject"] = "ベンチマークの件名"
line = "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。\n"
m.set_content(line * (20000 // len(line.encode("iso-2022-jp"))), charset="iso-2022-jp", cte="7bit")
open(sys.argv[1], "wb").write(m.as_bytes())
PY
curlcmd=(curl -s --connect-timeout 5 --max-time "$step_limit")
curlsend=("${curlcmd[@]}")
for i in $(seq 200); do
  [ "$i" -gt 1 ] && curlsend+=(--next --connect-timeout 5 --max-time "$step_limit")
  curlsend+=("smtp://127.0.0.1:$smtp" --mail-from taro@localhost --mail-rcpt taro@localhost -T "$dir/message.eml")
done

export NORV_ACP=932 NORV_BENCH_DIR=$dir NORV_BENCH_POP=127.0.0.1:$pop NORV_BENCH_SMTP=127.0.0.1:$smtp
median() { # median wall time in seconds of three runs of a command, each within the limit
  $py - "$step_limit" "$@" <<'PY'
import subprocess, sys, time
ts = []
for _ in range(3):
    t = time.perf_counter()
    try:
        subprocess.run(sys.argv[2:], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=float(sys.argv[1]))
    except subprocess.TimeoutExpired:
        sys.exit("%s: no answer within %s s" % (sys.argv[2], sys.argv[1]))
    except subprocess.CalledProcessError as e:
        sys.exit("%s: failed (exit %d)" % (sys.argv[2], e.returncode))
    ts.append(time.perf_counter() - t)
print("%.3f" % sorted(ts)[1])
PY
}
echo "== fetching 500 messages of 20 KB over POP3 (one connection) =="
check_servers "fetching over POP3"
norv=$(median "$bench" --benchmark_filter='^FetchAll_Norv')
curl=$(median "${curlcmd[@]}" "pop3://taro:secret@127.0.0.1:$pop/[1-500]" -o /dev/null)
python=$(median $py "$dir/pop_fetch.py" "$pop")
$py -c "
n, c, p = $norv, $curl, $python
print(f'GetMail {n:.3f} s   curl {c:.3f} s ({n / c:.2f}x, target 1.3x at most)   poplib+email {p:.3f} s ({p / n:.1f}x faster, target 3x)')"
echo "== sending 200 messages of 20 KB over SMTP =="
check_servers "sending over SMTP"
norv=$(median "$bench" --benchmark_filter='^Send_Norv')
curl=$(median "${curlsend[@]}")
$py -c "
n, c = $norv, $curl
print(f'SendMail {n:.3f} s (a connection each, as designed)   curl {c:.3f} s (one connection) ({n / c:.2f}x, target 1.3x at most)')"

echo "== over TLS: fetching the 500 over POP3S, sending 200 over submission with STARTTLS and AUTH =="
check_servers "the TLS steps"
curlsend=("${curlcmd[@]}" --ssl-reqd --cacert "$dir/ca.pem" --user taro:secret)
for i in $(seq 200); do
  [ "$i" -gt 1 ] && curlsend+=(--next --connect-timeout 5 --max-time "$step_limit" --ssl-reqd --cacert "$dir/ca.pem" --user taro:secret)
  curlsend+=("smtp://localhost:$sub" --mail-from taro@localhost --mail-rcpt taro@localhost -T "$dir/message.eml")
done
export NORV_BENCH_POP=localhost:$pop3s NORV_BENCH_SMTP=localhost:$sub
export NORV_BENCH_KEYS="POPSecurity=2
SMTPSecurity=1
SMTPAuth=1
CAFile=$dir/ca.pem
"
norv=$(median "$bench" --benchmark_filter='^FetchAll_Norv')
curl=$(median "${curlcmd[@]}" --cacert "$dir/ca.pem" "pop3s://taro:secret@localhost:$pop3s/[1-500]" -o /dev/null)
$py -c "
n, c = $norv, $curl
print(f'GetMail over POP3S {n:.3f} s   curl {c:.3f} s ({n / c:.2f}x, target 1.3x at most)')"
check_servers "sending over submission"
norv=$(median "$bench" --benchmark_filter='^Send_Norv')
curl=$(median "${curlsend[@]}")
$py -c "
n, c = $norv, $curl
print(f'SendMail with STARTTLS {n:.3f} s (a connection each, as designed)   curl {c:.3f} s (one connection) ({n / c:.2f}x, target 1.3x at most)')"
