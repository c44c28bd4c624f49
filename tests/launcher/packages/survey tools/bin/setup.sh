#!/bin/sh
echo "Survey Tools" >> started.log
