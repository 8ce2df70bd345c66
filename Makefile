# Set-up, build and test in one place; every target installs what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

# Windows and OpenGL need a display; without one the tests get a virtual one.
WITH_DISPLAY = $(if $(DISPLAY)$(WAYLAND_DISPLAY),,xvfb-run -a -s "-screen 0 1280x1024x24")

FUZZ_SECONDS ?= 60
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer

.PHONY: all deps deps-run configure build test run bench fuzz sanitize windows package package-check screenshot figure r-check r-docs clean

all: build

deps:
	@./tools/install-deps.sh

deps-run:
	@./tools/install-deps.sh run

configure:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Every test: the suite of the native build, then the Windows build's under Wine.
test: deps
	$(MAKE) build CMAKE_FLAGS="$(CMAKE_FLAGS) -DLOMAREK_BUILD_TESTS=ON"
	cd $(BUILD_DIR) && $(WITH_DISPLAY) ctest --output-on-failure -j $(JOBS)
	$(MAKE) windows

run: deps-run
	$(MAKE) build
	@./tools/run.sh $(BUILD_DIR)

bench: deps
	$(MAKE) build CMAKE_FLAGS="$(CMAKE_FLAGS) -DLOMAREK_BUILD_BENCH=ON"
	@./tools/bench.sh $(BUILD_DIR)
	@./tools/r-package.sh bench $(BUILD_DIR)/r

# The whole test suite, GUI tests included, built with AddressSanitizer and
# UndefinedBehaviorSanitizer. The Python module and the R package are left
# out: an instrumented extension cannot load into an uninstrumented
# interpreter.
sanitize: deps
	$(MAKE) build BUILD_DIR=build-sanitize BUILD_TYPE=RelWithDebInfo \
	  CMAKE_FLAGS="-DLOMAREK_BUILD_PYTHON=OFF -DLOMAREK_TEST_R=OFF -DCMAKE_CXX_FLAGS='$(SANITIZE_FLAGS)' -DCMAKE_EXE_LINKER_FLAGS='$(SANITIZE_FLAGS)'"
	cd build-sanitize && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  $(WITH_DISPLAY) ctest --output-on-failure -j $(JOBS)

# Each fuzzer for FUZZ_SECONDS seconds, from the seed corpus in the repository.
fuzz: deps
	$(MAKE) build BUILD_DIR=build-fuzz BUILD_TYPE=RelWithDebInfo \
	  CMAKE_FLAGS="-DCMAKE_CXX_COMPILER=clang++ -DLOMAREK_BUILD_GUI=OFF -DLOMAREK_BUILD_PYTHON=OFF -DLOMAREK_BUILD_TESTS=OFF -DLOMAREK_BUILD_FUZZ=ON"
	@./tools/fuzz.sh build-fuzz $(FUZZ_SECONDS)

# Core and lomarek-convert cross-built for 64-bit Windows with MinGW-w64, and
# the converter's tests and the program run under Wine. The window and
# lomarek-plot need Qt for Windows, which Debian does not have.
WINDOWS_DIR = build-windows
windows:
	@./tools/install-deps.sh windows
	cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release \
	  -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-w64-x86_64.cmake \
	  -DLOMAREK_BUILD_GUI=OFF -DLOMAREK_BUILD_PYTHON=OFF -DLOMAREK_BUILD_TESTS=ON -DLOMAREK_GTEST_SOURCE=/usr/src/googletest $(CMAKE_FLAGS)
	cmake --build $(WINDOWS_DIR) -j $(JOBS) --target lomarek-convert windows_tests
	@./tools/windows-check.sh $(WINDOWS_DIR)

# The Debian package, built from a release build.
package: deps
	$(MAKE) build BUILD_DIR=build-package BUILD_TYPE=Release CMAKE_FLAGS="-DLOMAREK_BUILD_TESTS=OFF"
	cd build-package && cpack

# Builds the package and checks what it holds and its desktop entry and metadata.
package-check: package
	@./tools/check-package.sh build-package

screenshot: deps
	$(MAKE) build
	@./tools/screenshot.sh $(BUILD_DIR)

# Renews the paper figures in doc/images that the README and the manual show:
# the example core LK-07 and the tables of doc/figures (calendar years, a
# 1.5 mm thin section, an 800 kyr ice core) and LK-07's tie points with their
# errors and an ensemble's 95 % range; only the figure tool is built.
PLOT = $(BUILD_DIR)/figure/lomarek-plot
figure: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target lomarek-plot
	$(PLOT) --table examples/lk07-depth-age.txt --method "cubic spline" \
	  --age-title "Age (cal yr BP)" --depth-title "Depth (m)" -o doc/images/lk07-depth-age-plot.svg
	$(PLOT) --table doc/figures/varves-calendar-years.txt \
	  --age-title "Age (yr CE)" --depth-title "Depth (m)" -o doc/images/varves-calendar-years.svg
	$(PLOT) --table doc/figures/thin-section-1.5mm.txt --method "cubic spline" \
	  --age-title "Age (yr)" --depth-title "Depth (m)" -o doc/images/thin-section-1.5mm.svg
	$(PLOT) --table doc/figures/ice-core-800kyr.txt --method "cubic spline" --age-axis bottom \
	  --age-title "Age (yr BP)" --depth-title "Depth (m)" -o doc/images/ice-core-800kyr.svg
	$(PLOT) --table examples/lk07-tie-points.csv --table-depth depth_m --table-age age_cal_bp \
	  --table-age-error sd_yr --ensemble 1000 --seed 1 \
	  --age-title "Age (cal yr BP)" --depth-title "Depth (m)" -o doc/images/lk07-age-ensemble.svg
	@echo "wrote the figures in doc/images"

# The R package's source package, built and checked with R CMD check
# --no-manual; its tests compare it with lomarek-convert.
r-check: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target lomarek-convert
	@./tools/r-package.sh check $(BUILD_DIR)/r-check $(CURDIR)/$(BUILD_DIR)/cli/lomarek-convert

# Renews r/man and r/NAMESPACE from the roxygen comments in r/R.
r-docs: deps
	@./tools/r-package.sh docs

clean:
	rm -rf build-package $(BUILD_DIR) build-sanitize build-fuzz build-bench $(WINDOWS_DIR)
