# The two everyday commands: `make run` starts the app against the sandbox,
# `make test` builds with sanitizers and runs every test.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: setup run test bench format clean

setup:
	@bash scripts/setup

build/release/build.ninja:
	cmake --preset release

run: setup build/release/build.ninja
	cmake --build --preset release -j $(JOBS) --target kovanto
	@echo "The app's screens are not built yet: this runs 'kovanto --version'."
	./build/release/app/kovanto --version $(ARGS)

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
