# The two everyday commands: `make run` starts the app against the sandbox,
# `make test` builds with sanitizers and runs every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: setup run test bench format clean

setup:
	@bash scripts/setup

build/release/build.ninja:
	cmake --preset release

# The sandbox prints its port on its first line; the app runs in a window when
# DISPLAY is set, else headless through the first launch, writing screenshots
# into a folder it names. The sandbox stops when the app ends.
run: setup build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target kovanto kovanto-sandbox
	@set -e; \
	work=$$(mktemp -d); mkfifo $$work/port; \
	./build/release/tests/tools/kovanto-sandbox --port 0 --store-port 0 \
	    --data tests/support/sandbox-data >$$work/port 2>$$work/sandbox.log & \
	sandbox=$$!; \
	trap 'kill $$sandbox 2>/dev/null || true; wait $$sandbox 2>/dev/null || true; rm -rf $$work' EXIT; \
	{ read -r port; read -r upload; } <$$work/port; \
	echo "sandbox on 127.0.0.1:$$port, uploads to $$upload"; \
	export KOVANTO_UPLOAD=$$upload; \
	if [ -n "$${DISPLAY:-}" ]; then \
	    ./build/release/app/kovanto --api http://127.0.0.1:$$port/ --photos tests/support/photos $(ARGS); \
	else \
	    ./build/release/app/kovanto --headless --home $$work/home --api http://127.0.0.1:$$port/ --photos tests/support/photos $(ARGS); \
	fi

test: setup
	cmake --preset dev
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS)

bench: setup build/release/build.ninja
	cmake --build --preset release -j $(JOBS)
	@for b in build/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build
