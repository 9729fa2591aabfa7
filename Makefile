# The whole set-up and every test: `make test`. The program on the sample: `make run`.
# Those two and `make deps` install the Debian packages that are missing
# (tools/debian-packages.txt); the other targets only build or run what they name.
FILE ?= samples/example.sav
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

NATIVE := build/native
SANITIZE := build/sanitize
TSAN := build/tsan
# Only the tests that run work on threads or cut files short under a guarded read.
TSAN_TARGETS := morvanik_truncation_tests morvanik_fault_guard_tests morvanik_platform_tests \
    morvanik_many_files_tests morvanik_core_tests morvanik_cli_tests morvanik-cli
TSAN_TESTS := ^(TruncationTest|FaultGuard|ThreadsAtOnce|DataCheck|BatchRing|BatchStarts|KeyedCompare|ValuesProgress|CaseKeys|ValuesFingerprint|ParallelBeside|FolderWalk|FolderCompare|ParallelProgress|CompareFiles|CheckVerdict|CliParallel|CliFolders|BadDelivery|CliDataWarning)\.
# ThreadSanitizer's runtime (gcc 12, clang 14) wants its fixed shadow layout, which high
# mmap randomness (vm.mmap_rnd_bits above 28) breaks with "unexpected memory mapping":
# without randomization its processes start the same on every kernel.
TSAN_LAYOUT := setarch -R
WINDOWS := build/windows
# Wine as the Windows tree's configuration found it (cmake/mingw-w64-x86_64.cmake).
WINE_FROM_CACHE = $(shell sed -n 's/^$(1):FILEPATH=//p' $(WINDOWS)/CMakeCache.txt 2>/dev/null)
WINE = $(call WINE_FROM_CACHE,MORVANIK_WINE)
WINESERVER = $(call WINE_FROM_CACHE,MORVANIK_WINESERVER)
WINE_ENV = WINE=$(WINE) WINESERVER=$(WINESERVER) WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Debian's Wine has no preloader to hold its fixed Windows addresses before Linux lays
# out the process, and Linux may start the loader's heap anywhere in the gigabyte above
# it: about one start in four thousand, the heap covers the page Wine needs at 0x7FFE0000
# and the program ends with status 1 before it runs, silently under WINEDEBUG=-all. Every
# Wine process started under this command gets the fixed layout, where the heap starts
# right above the loader. Wine still places the Windows modules itself.
WINE_LAYOUT := setarch -R
PACKAGE := build/package
PACKAGE_LINUX := build/package-linux
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60
FUZZ_SMOKE_SECONDS ?= 5
FUZZ_TARGETS := analysis command_argument report manifest case_decoder records data_check batch_starts

.PHONY: all deps native sanitize test test-native test-sanitize windows test-windows run package clean
.PHONY: test-large fuzz-build fuzz test-fuzz tsan test-tsan

all: native

deps:
	@sh tools/install-deps.sh

native:
	cmake -S . -B $(NATIVE) $(CMAKE_FLAGS)
	cmake --build $(NATIVE) -j$(JOBS)

sanitize:
	cmake -S . -B $(SANITIZE) -DCMAKE_BUILD_TYPE=Debug -DMORVANIK_SANITIZE=ON
	cmake --build $(SANITIZE) -j$(JOBS)

test-native: native
	ctest --test-dir $(NATIVE) --output-on-failure -j$(JOBS) -LE large

test-sanitize: sanitize
	ctest --test-dir $(SANITIZE) --output-on-failure -j$(JOBS) -LE large

# ThreadSanitizer, in a tree of its own, on the few test programs that use threads.
tsan:
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DMORVANIK_TSAN=ON
	cmake --build $(TSAN) -j$(JOBS) --target $(TSAN_TARGETS)

test-tsan: tsan
	TSAN_OPTIONS="halt_on_error=1 $(TSAN_OPTIONS)" $(TSAN_LAYOUT) \
	    ctest --test-dir $(TSAN) --output-on-failure -j$(JOBS) -R '$(TSAN_TESTS)'

# The sparse 4 GiB files: each test reads 4 GiB, so they run on their own, one at a time.
test-large: native sanitize
	ctest --test-dir $(NATIVE) --output-on-failure -L large
	ctest --test-dir $(SANITIZE) --output-on-failure -L large

# The fuzz targets need clang's libFuzzer, so they get a tree of their own, with the
# sanitizers and coverage in every object. `make fuzz` runs each for FUZZ_SECONDS;
# `make test-fuzz` is the short smoke run of each.
fuzz-build:
	cmake -S . -B $(FUZZ) -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DMORVANIK_SANITIZE=ON -DMORVANIK_FUZZ=ON -DMORVANIK_FUZZ_SMOKE_SECONDS=$(FUZZ_SMOKE_SECONDS) \
	    -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link
	cmake --build $(FUZZ) -j$(JOBS) --target morvanik_fuzzers

fuzz: fuzz-build
	sh tests/fuzz/run_fuzzers.sh $(FUZZ)/tests/fuzz $(FUZZ)/long tests/fuzz/corpus $(FUZZ_SECONDS) $(FUZZ_TARGETS)

test-fuzz: fuzz-build
	ctest --test-dir $(FUZZ) --output-on-failure -L fuzz_smoke

# The Windows tree: morvanik.exe, morvanik-cli.exe and the core tests, cross-built.
windows:
	cmake -S . -B $(WINDOWS) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake $(CMAKE_FLAGS)
	cmake --build $(WINDOWS) -j$(JOBS)

# Under Wine on a virtual display, in a Wine prefix made afresh for each run; the
# Wine server of that prefix is ended whatever the outcome.
test-windows: windows
	$(WINE_ENV) $(WINE_LAYOUT) sh tools/wine-prefix.sh $(WINDOWS)/wineprefix
	status=0; \
	$(WINE_ENV) WINEPREFIX=$(CURDIR)/$(WINDOWS)/wineprefix $(WINE_LAYOUT) xvfb-run -a -s "-screen 0 1024x768x24" \
	    ctest --test-dir $(WINDOWS) --output-on-failure -j$(JOBS) || status=$$?; \
	WINEPREFIX=$(CURDIR)/$(WINDOWS)/wineprefix $(WINESERVER) -k 2>/dev/null; \
	exit $$status

test: deps
	@$(MAKE) --no-print-directory test-native test-sanitize test-tsan test-windows test-large test-fuzz

# The Windows program under Wine; without a display, the command-line tool's report.
RUN_PREFIX := $(CURDIR)/$(WINDOWS)/run-wineprefix
# It installs what's missing first, so that it works on a fresh machine, and then
# builds in a make of its own, whose recipe reads Wine from the tree that is built.
run: deps
	@$(MAKE) --no-print-directory run-built

.PHONY: run-built
run-built: native windows
	@if [ -n "$$DISPLAY" ]; then \
	    [ -d "$(RUN_PREFIX)" ] || $(WINE_ENV) $(WINE_LAYOUT) sh tools/wine-prefix.sh "$(RUN_PREFIX)"; \
	    $(WINE_ENV) WINEPREFIX="$(RUN_PREFIX)" $(WINE_LAYOUT) $(WINE) $(WINDOWS)/app/morvanik.exe "$(FILE)"; \
	else \
	    echo "No display (DISPLAY is not set), so the window can't open. Run on a desktop,"; \
	    echo "or on a virtual display:  xvfb-run make run"; \
	    echo "Meanwhile, the report of $(FILE) from morvanik-cli:"; \
	    $(NATIVE)/cli/morvanik-cli "$(FILE)"; \
	fi

# The Windows ZIP (morvanik.exe, morvanik-cli.exe, MORVANIK.TXT, LICENSE and the
# "Open with" registry file) and the per-user MSI, cross-built as a release, and the
# Debian package of morvanik-cli from a native release tree of its own; all three
# land in build/package.
package:
	cmake -S . -B $(PACKAGE) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release -DMORVANIK_TESTS=OFF
	cmake --build $(PACKAGE) -j$(JOBS) --target package msi
	cmake -S . -B $(PACKAGE_LINUX) -DCMAKE_BUILD_TYPE=Release -DMORVANIK_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr
	cmake --build $(PACKAGE_LINUX) -j$(JOBS) --target package
	cp $(PACKAGE_LINUX)/morvanik_*_amd64.deb $(PACKAGE)/

# Speed figures: the CRC-32 kernels in memory beside zlib and ISA-L, then morvanik-cli
# on a 1 GiB .sav beside cat, 7z and rhash. Prints figures; nothing fails on a time.
BENCH_DIR := $(NATIVE)/bench
.PHONY: bench bench-archive bench-dictionary bench-byte-order
bench: native
	$(BENCH_DIR)/morvanik_crc32_bench --benchmark_out=$(BENCH_DIR)/kernels.json --benchmark_out_format=json
	python3 bench/kernel_ratios.py $(BENCH_DIR)/kernels.json
	python3 bench/whole_file.py --cli $(NATIVE)/cli/morvanik-cli --file $(BENCH_DIR)/random.sav

# --records and the dictionary part of --compare on 20,000 variables with value labels,
# files PSPP writes in build/. Prints figures.
bench-dictionary: native
	python3 bench/dictionary.py --cli $(NATIVE)/cli/morvanik-cli --bench $(BENCH_DIR)/morvanik_dictionary_bench \
	    --dir $(BENCH_DIR)/dictionary

# --records of surveys whose short names were ground to share one slot of 7.13's table,
# beside as many plainly named variables. Prints figures.
.PHONY: bench-crowded
bench-crowded: native
	python3 bench/crowded_names.py --cli $(NATIVE)/cli/morvanik-cli --dir $(BENCH_DIR)/crowded

# Big-endian files beside their little-endian twins: the report, --records and the values
# compare on a survey PSPP writes in build/. Prints figures.
bench-byte-order: native
	python3 bench/byte_order.py --bench $(BENCH_DIR)/morvanik_byte_order_bench --dir $(BENCH_DIR)/byte_order

# The two cores of the benchmarks' pinned runs (taskset -c).
PIN ?= 0,1

# An archive of 20,000 small .sav files, written in build/, narrow and of 400 variables each,
# the wide one on every core and on two: morvanik-cli -r beside rhash and find | xargs cksum
# on the same tree, then --manifest, with and without --content, and --check of it. Prints
# figures.
bench-archive: native
	python3 bench/archive.py --cli $(NATIVE)/cli/morvanik-cli --tree $(BENCH_DIR)/archive
	python3 bench/archive.py --cli $(NATIVE)/cli/morvanik-cli --tree $(BENCH_DIR)/archive_wide --wide
	python3 bench/archive.py --cli $(NATIVE)/cli/morvanik-cli --tree $(BENCH_DIR)/archive_wide --wide --pin $(PIN)

# The values compare on two files of 2 million cases beside the byte-level compare and
# R's haven (Rscript, from r-cran-haven: installed for this benchmark only).
.PHONY: bench-values
bench-values: native
	python3 bench/values_compare.py --cli $(NATIVE)/cli/morvanik-cli --dir $(BENCH_DIR)/values \
	    --report-bench $(BENCH_DIR)/morvanik_report_check_bench

# The fingerprints of one file (--json) beside the compare by value of the file with
# itself, on the long-string files of bench-values. Prints figures.
.PHONY: bench-fingerprints
bench-fingerprints: native
	python3 bench/fingerprints.py --cli $(NATIVE)/cli/morvanik-cli --dir $(BENCH_DIR)/values --pin $(PIN)

# A delivery of 200 surveys of 1 to 10 MB, wide and long: --manifest with and without
# --content, on every core and on two (PIN). Prints figures.
.PHONY: bench-delivery
bench-delivery: native
	python3 bench/delivery.py --cli $(NATIVE)/cli/morvanik-cli --dir $(BENCH_DIR)/delivery
	python3 bench/delivery.py --cli $(NATIVE)/cli/morvanik-cli --dir $(BENCH_DIR)/delivery --pin $(PIN)

# The compare by key on a million interviews, sorted against shuffled, beside the compare
# by position and R's haven; --differences of a million values. Prints figures.
.PHONY: bench-key
bench-key: native
	python3 bench/key_compare.py --cli $(NATIVE)/cli/morvanik-cli --dir $(BENCH_DIR)/key

clean:
	rm -rf build
