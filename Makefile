# The two everyday commands: `make run` starts the app against the sandbox,
# `make test` builds with sanitizers and runs every test.
JOBS ?= $(shell nproc)
ARGS ?=
# The test build's preset: dev for developers, ci for .ci/run (the same build
# in a folder of its own).
PRESET ?= dev

.PHONY: setup run test bench fuzz format clean

setup:
	@bash scripts/setup

build/release/build.ninja:
	cmake --preset release

# The sandbox prints its port on its first line, the store's upload address
# on the second, and its chat server (the tests' Prosody) and that server's CA
# on the next two; the chat peer leaves the sample member messages and a
# friend request there. The app runs in a window when DISPLAY is set, else
# headless through the first launch, writing screenshots into a folder it
# names. The sandbox and its chat server stop when the app ends.
run: setup build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target kovanto kovanto-sandbox kovanto-chat-peer
	@set -e; \
	work=$$(mktemp -d); mkfifo $$work/port; \
	./build/release/tests/tools/kovanto-sandbox --port 0 --store-port 0 --chat \
	    --data tests/support/sandbox-data >$$work/port 2>$$work/sandbox.log & \
	sandbox=$$!; \
	trap 'kill $$sandbox 2>/dev/null || true; wait $$sandbox 2>/dev/null || true; rm -rf $$work' EXIT; \
	{ read -r port && read -r upload && read -r chat && read -r chatca; } <$$work/port || \
	    { cat $$work/sandbox.log >&2; exit 1; }; \
	echo "sandbox on 127.0.0.1:$$port, uploads to $$upload, chat on $$chat"; \
	./build/release/tests/tools/kovanto-chat-peer --chat $$chat --chat-ca $$chatca; \
	export KOVANTO_UPLOAD=$$upload; \
	if [ -n "$${DISPLAY:-}" ]; then \
	    ./build/release/app/kovanto --api http://127.0.0.1:$$port/ --chat $$chat --chat-ca $$chatca \
	        --photos tests/support/photos --contacts tests/support/sandbox-data/contacts.json $(ARGS); \
	else \
	    ./build/release/app/kovanto --headless --home $$work/home --api http://127.0.0.1:$$port/ \
	        --chat $$chat --chat-ca $$chatca --photos tests/support/photos --contacts tests/support/sandbox-data/contacts.json $(ARGS); \
	fi

test: setup
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)
	ctest --preset $(PRESET) -j $(JOBS)

bench: setup build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# Fuzzing: a clang build of its own (build/fuzz) with libFuzzer, ASan and
# UBSan; each target runs FUZZ_SECONDS from its seed corpus in fuzz/corpus/,
# adding what it finds to build/fuzz/corpus/ and crashes to build/fuzz/crashes/;
# at the end it prints each target's executions and speed, and fails when a
# target found something.
# `make test` runs the seeds (and the crash reproducers kept with them) only.
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?= envelope plist markup emoticon push callback_url script chat_stream chat_session list_rows web_page
FUZZ_JOBS ?= 3

build/fuzz/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_C_FLAGS_DEBUG="-g1 -O1" -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
	    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
	    -DKV_SANITIZE=ON -DKV_FUZZ=ON -DKV_BUILD_TESTS=OFF

fuzz: setup build/fuzz/build.ninja
	cmake --build build/fuzz -j $(FUZZ_JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@mkdir -p build/fuzz/logs; status=0; for t in $(FUZZ_TARGETS); do \
	    mkdir -p build/fuzz/corpus/$$t build/fuzz/crashes/$$t; \
	    echo "== $$t for $(FUZZ_SECONDS) s (progress in build/fuzz/logs/$$t.log)"; \
	    ./build/fuzz/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -print_final_stats=1 \
	        -artifact_prefix=build/fuzz/crashes/$$t/ build/fuzz/corpus/$$t fuzz/corpus/$$t \
	        >build/fuzz/logs/$$t.log 2>&1 || status=1; \
	    grep -v '^#' build/fuzz/logs/$$t.log | tail -n 40; \
	done; \
	echo "== executions and speed (logs in build/fuzz/logs)"; \
	for t in $(FUZZ_TARGETS); do \
	    awk -v t=$$t '/^stat::number_of_executed_units:/ {n=$$2} /^stat::average_exec_per_sec:/ {s=$$2} \
	        /^==[0-9]+==ERROR|^SUMMARY: libFuzzer/ {f="found: see build/fuzz/crashes/" t} \
	        END {printf "%-14s %12s executions %8s/s  %s\n", t, n, s, f}' build/fuzz/logs/$$t.log; \
	done; exit $$status

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
