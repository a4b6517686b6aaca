PYTHON ?= $(shell command -v python3.11 || echo python3)
VENV := .venv
export PATH := $(abspath $(VENV))/bin:$(PATH)

INSTALL := $(VENV)/bin/pip install --quiet --no-build-isolation --no-deps
CXX_FILES := $(shell find src -name '*.cpp' -o -name '*.hpp')
SOURCES := CMakeLists.txt $(shell find src host -type f -not -name '*.pyc')
JOBS := $(shell getconf _NPROCESSORS_ONLN)

.PHONY: test example bench lint format sanitize clean

test: $(VENV)/installed $(VENV)/test.group
	$(VENV)/bin/pytest $(ARGS)

example: $(VENV)/installed
	@$(VENV)/bin/python examples/tour.py

# GEONAMES=<folder> times the geocoder on real tables instead of made-up ones.
bench: $(VENV)/installed $(VENV)/bench.group
	@$(VENV)/bin/python benchmarks/run.py $(if $(GEONAMES),--geonames "$(GEONAMES)") $(ARGS)

lint: $(VENV)/installed $(VENV)/lint.group
	@$(VENV)/bin/clang-format --dry-run --Werror $(CXX_FILES)
	$(VENV)/bin/ruff format --check
	$(VENV)/bin/ruff check
	$(VENV)/bin/mypy host/quillmere examples
	$(VENV)/bin/stubtest --mypy-config-file pyproject.toml \
	    quillmere.duplicates quillmere.xmp quillmere.geocode
	$(VENV)/bin/cmake -S . -B build/lint -G Ninja -DQUILLMERE_WERROR=ON --log-level=WARNING \
	    -DCMAKE_BUILD_TYPE=Release -Dpybind11_DIR="$$($(VENV)/bin/pybind11-config --cmakedir)"
	$(VENV)/bin/cmake --build build/lint --parallel $(JOBS) -- --quiet
	find src -name '*.cpp' | xargs -n 1 -P $(JOBS) $(VENV)/bin/clang-tidy -p build/lint --quiet

format: $(VENV)/lint.group
	@$(VENV)/bin/clang-format -i $(CXX_FILES)
	$(VENV)/bin/ruff check --select I --fix
	$(VENV)/bin/ruff format

# The interpreter is not instrumented, so the runtimes are preloaded. It also keeps memory until
# it exits, so leaks are looked for by tests/test_leaks.py and not by the sanitizer.
sanitize: $(VENV)/build.group $(VENV)/test.group
	$(INSTALL) --upgrade --target build/sanitize/site -Cbuild-dir=build/sanitize \
	    -Ccmake.build-type=Debug -Ccmake.define.QUILLMERE_SANITIZE=ON . ./host
	LD_PRELOAD="$$($(CXX) -print-file-name=libasan.so) $$($(CXX) -print-file-name=libstdc++.so)" \
	    ASAN_OPTIONS=detect_leaks=0 PYTHONMALLOC=malloc PYTHONPATH=$(abspath build/sanitize/site) \
	    $(VENV)/bin/pytest --capture=sys $(ARGS)

clean:
	rm -rf build $(VENV)

$(VENV)/installed: $(VENV)/build.group $(SOURCES)
	$(INSTALL) -Cbuild-dir=build/release . ./host
	@touch $@

$(VENV)/%.group: pyproject.toml | $(VENV)/created
	$(VENV)/bin/pip install --quiet --group $*
	@touch $@

$(VENV)/created:
	$(PYTHON) -m venv $(VENV)
	$(VENV)/bin/pip install --quiet 'pip>=25.1'
	@touch $@
