# The whole set-up and every test: `make test`. The program on the sample: `make run`.
FILE ?= samples/example.sav
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

NATIVE := build/native
SANITIZE := build/sanitize

.PHONY: all deps native sanitize test test-native test-sanitize run clean

all: native

deps:
	@sh tools/install-deps.sh

native: deps
	cmake -S . -B $(NATIVE) $(CMAKE_FLAGS)
	cmake --build $(NATIVE) -j$(JOBS)

sanitize: deps
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DMORVANIK_SANITIZE=ON
	cmake --build $(SANITIZE) -j$(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS)

test-sanitize: sanitize
	ctest --test-dir $(SANITIZE) --output-on-failure -j$(JOBS)

test: test-native test-sanitize

run: native
	$(NATIVE)/cli/morvanik-cli "$(FILE)"

clean:
	rm -rf build
