# make test: install what is missing, build both trees, run every test under Wine.
# make run:  build, then start the stand-in server with a lobby and the client logged in to it.
# make fuzz: fuzz the receive-side framing natively with libFuzzer for a bounded time
#            (VELMORA_FUZZ_SECONDS, default 60).
# make bench: native speed runs of the wire library, with the ratio to OpenSSL's SEED,
#            and, under Wine, lobby changes per second from socket to page through the real client.
.PHONY: all setup build test run clean kit-screenshot fuzz bench

all: build

setup:
	tools/setup.sh

build: setup
	tools/build.sh

test: build
	tools/test.sh

run: build
	tools/run.sh

# A picture of the control kit's gallery window, build/kit-screenshot.png (needs Xvfb).
kit-screenshot: build
	tools/kit-screenshot.sh

fuzz: setup
	tools/fuzz.sh

bench: setup
	tools/bench.sh

clean:
	rm -rf build
